#!/usr/bin/env bash
# Runs a command with throwaway PostgreSQL and MariaDB servers listening on loopback, so that the
# tests which check the engine against real database servers run instead of skipping. The
# servers live in a temporary folder and are stopped when the command ends. Needs root (it
# installs the servers and runs them as their own system users).
#   bash scripts/with-test-servers.sh bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "with-test-servers: needs root; running the command without database servers" >&2
  exec "$@"
fi

missing=()
for p in postgresql mariadb-server mariadb-client; do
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
PG_BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

stop_servers() {
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$WORK/pg" -m fast stop >/dev/null 2>&1 || true
  if [ -f "$WORK/myrun/server.pid" ]; then
    local pid
    pid=$(cat "$WORK/myrun/server.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  fi
  rm -rf "$WORK"
}
trap stop_servers EXIT

start_postgresql() {
  mkdir -p "$WORK/pg" "$WORK/pgsock"
  chown postgres "$WORK/pg" "$WORK/pgsock"
  runuser -u postgres -- "$PG_BIN/initdb" -D "$WORK/pg" -A trust -U postgres >/dev/null || return 1
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$WORK/pg" -w -l "$WORK/pgsock/server.log" \
    -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -k $WORK/pgsock" start >/dev/null || return 1
  runuser -u postgres -- psql -h 127.0.0.1 -p "$PG_PORT" -U postgres -q -c "CREATE DATABASE deverir_test" || return 1
  export DEVERIR_TEST_PGSQL="host=127.0.0.1 port=$PG_PORT user=postgres dbname=deverir_test"
}

start_mariadb() {
  mkdir -p "$WORK/my" "$WORK/myrun"
  chown mysql "$WORK/my" "$WORK/myrun"
  mariadb-install-db --user=mysql --datadir="$WORK/my" --auth-root-authentication-method=socket >/dev/null || return 1
  (mariadbd --user=mysql --datadir="$WORK/my" --bind-address=127.0.0.1 --port="$MY_PORT" \
    --socket="$WORK/myrun/server.sock" --pid-file="$WORK/myrun/server.pid" --skip-log-bin >"$WORK/myrun/server.log" 2>&1 &)
  for _ in $(seq 1 300); do
    mariadb-admin --socket="$WORK/myrun/server.sock" -u root ping >/dev/null 2>&1 && break
    sleep 0.2
  done
  mariadb --socket="$WORK/myrun/server.sock" -u root -e "
    CREATE DATABASE deverir_test;
    CREATE USER 'deverir'@'127.0.0.1' IDENTIFIED BY 'deverir';
    GRANT ALL PRIVILEGES ON *.* TO 'deverir'@'127.0.0.1';" || return 1
  export DEVERIR_TEST_MYSQL="host=127.0.0.1 port=$MY_PORT user=deverir dbname=deverir_test password=deverir"
}

start_postgresql || echo "with-test-servers: PostgreSQL did not start; its tests skip" >&2
start_mariadb || echo "with-test-servers: MariaDB did not start; its tests skip" >&2

"$@"
