#!/usr/bin/env bash
# Runs a command with throwaway servers listening on loopback, so that the tests which check the
# engine against real servers run instead of skipping: PostgreSQL (with SSL under a throwaway
# certificate authority, and a user that logs in with a password), MariaDB (with SSL under the same
# authority), an SSH server that a test user reaches by password and by key, unixODBC with the
# SQLite and PostgreSQL drivers, and a Redis server watched by two sentinels, one of them
# demanding a password.
# Everything lives in a temporary folder (the test user only for the run) and is stopped and
# removed when the command ends. Needs root (it installs the servers and runs them as their own
# system users).
#   bash scripts/with-test-servers.sh bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "with-test-servers: needs root; running the command without database servers" >&2
  exec "$@"
fi

missing=()
for p in postgresql mariadb-server mariadb-client openssh-server openssl unixodbc odbc-postgresql libsqliteodbc redis-server; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

WORK=$(mktemp -d /tmp/deverir-servers.XXXXXX)
chmod 755 "$WORK"
PG_PORT=55432
MY_PORT=53306
SSH_PORT=52222
REDIS_PORT=56379
SENTINEL_PORT=56380
PROTECTED_SENTINEL_PORT=56381
SSH_USER=""
PG_BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

stop_servers() {
  # The next run binds the same port: wait for this server to let it go.
  if [ -s "$WORK/ssh/sshd.pid" ]; then
    local sshd_pid
    sshd_pid=$(cat "$WORK/ssh/sshd.pid")
    kill "$sshd_pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$sshd_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  [ -z "$SSH_USER" ] || userdel "$SSH_USER" >/dev/null 2>&1 || true
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$WORK/pg" -m fast stop >/dev/null 2>&1 || true
  if [ -f "$WORK/myrun/server.pid" ]; then
    local pid
    pid=$(cat "$WORK/myrun/server.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  fi
  # Sentinels rewrite their configuration as they stop: wait for them before removing the folder.
  local redis_pids=()
  for pidfile in "$WORK"/redis/*.pid; do
    [ -f "$pidfile" ] && redis_pids+=("$(cat "$pidfile")")
  done
  for pid in "${redis_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${redis_pids[@]}"; do
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$WORK"
}
trap stop_servers EXIT

# A random secret for the run: no password of the tests is written down anywhere.
run_secret() { openssl rand -hex 12; }

# A certificate authority, a server certificate it signed for 127.0.0.1, and a second authority
# that signed nothing (a client that trusts only it must refuse the server).
make_certificates() {
  local tls="$WORK/tls"
  mkdir -p "$tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Deverir Test CA" \
    -keyout "$tls/ca.key" -out "$tls/ca.crt" 2>/dev/null || return 1
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Deverir Other CA" \
    -keyout "$tls/other-ca.key" -out "$tls/other-ca.crt" 2>/dev/null || return 1
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null || return 1
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$tls/server.ext"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" -CAcreateserial \
    -days 2 -extfile "$tls/server.ext" -out "$tls/server.crt" 2>/dev/null || return 1
  chmod 644 "$tls"/*.crt
}

start_postgresql() {
  mkdir -p "$WORK/pg" "$WORK/pgsock"
  chown postgres "$WORK/pg" "$WORK/pgsock"
  runuser -u postgres -- "$PG_BIN/initdb" -D "$WORK/pg" -A trust -U postgres >/dev/null || return 1
  local ssl=""
  if [ -f "$WORK/tls/server.crt" ]; then
    install -o postgres -m 600 "$WORK/tls/server.key" "$WORK/pg/server.key"
    install -o postgres -m 644 "$WORK/tls/server.crt" "$WORK/pg/server.crt"
    ssl="-c ssl=on -c ssl_cert_file=$WORK/pg/server.crt -c ssl_key_file=$WORK/pg/server.key"
  fi
  # The user "deverir" logs in with its password only; every other login is trusted.
  cat >"$WORK/pg/pg_hba.conf" <<HBA
local all all trust
host all deverir 127.0.0.1/32 scram-sha-256
host all all 127.0.0.1/32 trust
HBA
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$WORK/pg" -w -l "$WORK/pgsock/server.log" \
    -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -k $WORK/pgsock $ssl" start >/dev/null ||
    { tail -n 5 "$WORK/pgsock/server.log" >&2; return 1; }
  local password
  password=$(run_secret)
  runuser -u postgres -- psql -h 127.0.0.1 -p "$PG_PORT" -U postgres -q \
    -c "CREATE DATABASE deverir_test" -c "CREATE USER deverir PASSWORD '$password'" \
    -c "GRANT ALL ON DATABASE deverir_test TO deverir" >/dev/null || return 1
  export DEVERIR_TEST_PGSQL="host=127.0.0.1 port=$PG_PORT user=postgres dbname=deverir_test"
  export DEVERIR_TEST_PGSQL_LOGIN="host=127.0.0.1 port=$PG_PORT user=deverir dbname=deverir_test password=$password"
  if [ -n "$ssl" ]; then
    export DEVERIR_TEST_TLS="ca=$WORK/tls/ca.crt wrongca=$WORK/tls/other-ca.crt"
  fi
}

# Whether an SSH server on the loopback port greets a client with its version line.
ssh_answers() {
  local _
  for _ in $(seq 1 300); do
    timeout 5 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$0" && head -c 8 <&3' "$1" 2>/dev/null | grep -q '^SSH-2.0-' &&
      return 0
    sleep 0.1
  done
  return 1
}

# An SSH server on loopback with a throwaway host key and a test user for the run, who logs in
# with a password, with a key, or with a key under a passphrase; it forwards ports and runs
# nothing else.
start_sshd() {
  local ssh="$WORK/ssh"
  mkdir -p "$ssh" /run/sshd
  ssh-keygen -q -t ed25519 -N "" -f "$ssh/host_key" || return 1
  ssh-keygen -q -t ed25519 -N "" -f "$ssh/user_key" || return 1
  local password passphrase
  password=$(run_secret)
  passphrase=$(run_secret)
  ssh-keygen -q -t ed25519 -N "$passphrase" -f "$ssh/user_key_phrase" || return 1
  cat "$ssh/user_key.pub" "$ssh/user_key_phrase.pub" >"$ssh/authorized_keys"
  SSH_USER="deverirssh$$"
  useradd -M -d /nonexistent -s /usr/sbin/nologin "$SSH_USER" || { SSH_USER=""; return 1; }
  echo "$SSH_USER:$password" | chpasswd || return 1
  cat >"$ssh/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $SSH_PORT
HostKey $ssh/host_key
PidFile $ssh/sshd.pid
AllowUsers $SSH_USER
AuthorizedKeysFile $ssh/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AllowTcpForwarding local
PermitOpen 127.0.0.1:*
X11Forwarding no
PermitTTY no
ForceCommand /bin/false
CONFIG
  /usr/sbin/sshd -f "$ssh/sshd_config" -E "$ssh/sshd.log" || return 1
  # The server forks into the background before it binds its port (and gives up if the port is
  # taken): the tests may use it once it greets a client and the greeting server is ours.
  ssh_answers "$SSH_PORT" || { cat "$ssh/sshd.log" >&2; return 1; }
  [ -s "$ssh/sshd.pid" ] && kill -0 "$(cat "$ssh/sshd.pid")" 2>/dev/null || return 1
  local fingerprint
  fingerprint=$(ssh-keygen -l -E sha256 -f "$ssh/host_key.pub" | awk '{print $2}')
  export DEVERIR_TEST_SSH="host=127.0.0.1 port=$SSH_PORT user=$SSH_USER password=$password key=$ssh/user_key phrasekey=$ssh/user_key_phrase passphrase=$passphrase fingerprint=$fingerprint"
}

# unixODBC reads its drivers (and data sources) from a folder of the run: the SQLite driver, the
# PostgreSQL driver and a data source on the test database through it.
start_odbc() {
  local odbc="$WORK/odbc" lib=/usr/lib/x86_64-linux-gnu/odbc
  [ -d "$lib" ] || lib=$(dirname "$(dpkg -L libsqliteodbc | grep 'libsqlite3odbc.so$' | head -n 1)")
  mkdir -p "$odbc"
  cat >"$odbc/odbcinst.ini" <<INI
[DeverirSQLite3]
Description=SQLite 3
Driver=$lib/libsqlite3odbc.so

[DeverirPostgreSQL]
Description=PostgreSQL Unicode
Driver=$lib/psqlodbcw.so
INI
  : >"$odbc/odbc.ini"
  if [ -n "${DEVERIR_TEST_PGSQL:-}" ]; then
    cat >"$odbc/odbc.ini" <<INI
[DeverirPgTest]
Driver=DeverirPostgreSQL
Servername=127.0.0.1
Port=$PG_PORT
Database=deverir_test
INI
  fi
  export ODBCSYSINI="$odbc"
  export DEVERIR_TEST_ODBC="sqlite=DeverirSQLite3 postgresql=DeverirPostgreSQL dsn=DeverirPgTest host=127.0.0.1 port=$PG_PORT database=deverir_test"
}

start_mariadb() {
  # A temporary folder of its own: a server starting removes every "#sql" file of its temporary
  # folder, which in a shared /tmp would take the internal temporary tables of another running one.
  mkdir -p "$WORK/my" "$WORK/myrun" "$WORK/mytmp"
  chown mysql "$WORK/my" "$WORK/myrun" "$WORK/mytmp"
  mariadb-install-db --user=mysql --datadir="$WORK/my" --auth-root-authentication-method=socket >/dev/null || return 1
  # SSL with the run's certificate when there is one; clients that do not ask for it connect plainly.
  local ssl=()
  if [ -f "$WORK/tls/server.crt" ]; then
    install -o mysql -m 600 "$WORK/tls/server.key" "$WORK/myrun/server.key"
    install -o mysql -m 644 "$WORK/tls/server.crt" "$WORK/myrun/server.crt"
    ssl=(--ssl-cert="$WORK/myrun/server.crt" --ssl-key="$WORK/myrun/server.key" --ssl-ca="$WORK/tls/ca.crt")
  fi
  (mariadbd --user=mysql --datadir="$WORK/my" --bind-address=127.0.0.1 --port="$MY_PORT" \
    --socket="$WORK/myrun/server.sock" --pid-file="$WORK/myrun/server.pid" --tmpdir="$WORK/mytmp" --skip-log-bin \
    "${ssl[@]}" >"$WORK/myrun/server.log" 2>&1 &)
  for _ in $(seq 1 300); do
    mariadb-admin --socket="$WORK/myrun/server.sock" -u root ping >/dev/null 2>&1 && break
    sleep 0.2
  done
  mariadb --socket="$WORK/myrun/server.sock" -u root -e "
    CREATE DATABASE deverir_test;
    CREATE USER 'deverir'@'127.0.0.1' IDENTIFIED BY 'deverir';
    GRANT ALL PRIVILEGES ON *.* TO 'deverir'@'127.0.0.1';
    CREATE USER 'deverir'@'localhost' IDENTIFIED BY 'deverir';
    GRANT ALL PRIVILEGES ON *.* TO 'deverir'@'localhost';" || { tail -n 5 "$WORK/myrun/server.log" >&2; return 1; }
  export DEVERIR_TEST_MYSQL="host=127.0.0.1 port=$MY_PORT user=deverir dbname=deverir_test password=deverir"
  # The same server through its socket file, as a connection with a socket file reaches it.
  export DEVERIR_TEST_MYSQL_SOCKET="$WORK/myrun/server.sock"
  if [ ${#ssl[@]} -gt 0 ]; then
    export DEVERIR_TEST_MYSQL_TLS="ca=$WORK/tls/ca.crt"
  fi
}

redis_answers() {
  local _
  for _ in $(seq 1 200); do
    redis-cli -p "$1" ping 2>&1 | grep -qE 'PONG|NOAUTH' && return 0
    sleep 0.1
  done
  return 1
}

# A Redis server and two sentinels watching it as the group "deverir"; the second sentinel
# demands a password (the first one knows it, so the two find each other).
start_redis() {
  command -v redis-server >/dev/null || return 1
  local redis="$WORK/redis" password
  password=$(run_secret)
  mkdir -p "$redis"
  redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --save "" --appendonly no --daemonize yes \
    --pidfile "$redis/server.pid" --logfile "$redis/server.log" --dir "$redis" || return 1
  local port conf pidfile
  for port in "$SENTINEL_PORT" "$PROTECTED_SENTINEL_PORT"; do
    conf="$redis/sentinel-$port.conf"
    cat >"$conf" <<CONF
port $port
bind 127.0.0.1
daemonize yes
pidfile $redis/sentinel-$port.pid
logfile $redis/sentinel-$port.log
dir $redis
sentinel monitor deverir 127.0.0.1 $REDIS_PORT 1
CONF
    if [ "$port" = "$PROTECTED_SENTINEL_PORT" ]; then
      echo "requirepass $password" >>"$conf"
    else
      echo "sentinel sentinel-pass $password" >>"$conf"
    fi
    redis-server "$conf" --sentinel || return 1
  done
  # Each of the three must answer (the protected sentinel answers a ping without its password
  # with an authentication error, which still shows it listens) before the tests may use them.
  for port in "$REDIS_PORT" "$SENTINEL_PORT" "$PROTECTED_SENTINEL_PORT"; do
    redis_answers "$port" || return 1
  done
  # A port another run already holds answers too: make sure the answering servers are ours.
  for pidfile in "$redis/server.pid" "$redis/sentinel-$SENTINEL_PORT.pid" "$redis/sentinel-$PROTECTED_SENTINEL_PORT.pid"; do
    [ -s "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null || return 1
  done
  export DEVERIR_TEST_REDIS="host=127.0.0.1 port=$REDIS_PORT sentinel=$SENTINEL_PORT protected=$PROTECTED_SENTINEL_PORT password=$password master=deverir"
}

make_certificates || echo "with-test-servers: no certificates; PostgreSQL runs without SSL" >&2
start_postgresql || echo "with-test-servers: PostgreSQL did not start; its tests skip" >&2
start_mariadb || echo "with-test-servers: MariaDB did not start; its tests skip" >&2
start_sshd || echo "with-test-servers: the SSH server did not start; the tunnel tests skip" >&2
start_odbc || echo "with-test-servers: unixODBC is not set up; the ODBC tests skip" >&2
start_redis || echo "with-test-servers: Redis did not start; the sentinel tests skip" >&2

"$@"
