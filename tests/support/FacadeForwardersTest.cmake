# The facade's forwarders written from entry rows: each row of the table below gives the member
# declared and defined, and each refused row stops the generation with its message.
#   cmake -DSOURCE_DIR=<repository> -P FacadeForwardersTest.cmake
# A refused row runs in a cmake of its own (-DREFUSED=<n>), since the refusal ends it.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/DeverirTargets.cmake)
include(${SOURCE_DIR}/cmake/DeverirFacade.cmake)

set(failures "")

# name|return|parameters|options|declaration|definition's body (@ stands for a semicolon, \n for a
# line's end)
set(cases
  "setName|uint8_t|(TDeverirHandle context, TDeverirHandle hObject, const char* name, uint8_t quoted)||  bool setName(TDeverirHandle hObject, const QString& name, bool quoted)@|  return LibCC::setName(FCCHandle, hObject, TCCTextArg(name), quoted) != 0@"
  "obtainName|void|(TDeverirHandle context, TDeverirHandle hObject, char** result)||  QString obtainName(TDeverirHandle hObject)@|  TCCTextResult text@\n  LibCC::obtainName(FCCHandle, hObject, text.Out())@\n  return text.Text()@"
  "addChart|uint8_t|(TDeverirHandle context, TDeverirHandle hService, TDeverirHandle* hChart)||  bool addChart(TDeverirHandle hService, TDeverirHandle& hChart)@|  return LibCC::addChart(FCCHandle, hService, &hChart) != 0@"
  "obtainSize|uint8_t|(TDeverirHandle context, TDeverirHandle hList, int32_t* size)||  bool obtainSize(TDeverirHandle hList, int32_t& size)@|  return LibCC::obtainSize(FCCHandle, hList, &size) != 0@"
  "setType|void|(TDeverirHandle context, TDeverirHandle hChart, int32_t chartType)|chartType: TCMChartsChartType|  void setType(TDeverirHandle hChart, TCMChartsChartType chartType)@|  LibCC::setType(FCCHandle, hChart, static_cast<int32_t>(chartType))@"
  "obtainState|int32_t|(TDeverirHandle context, TDeverirHandle hObject)|return: TCMState|  TCMState obtainState(TDeverirHandle hObject)@|  return static_cast<TCMState>(LibCC::obtainState(FCCHandle, hObject))@"
  "countRows|int64_t|(TDeverirHandle context, TDeverirHandle hView, double scale, uint32_t index)||  int64_t countRows(TDeverirHandle hView, double scale, uint32_t index)@|  return LibCC::countRows(FCCHandle, hView, scale, index)@"
  "readFlag|uint8_t|(TDeverirHandle accessor, int32_t property, const char* key)|static|  static uint8_t readFlag(TDeverirHandle accessor, int32_t property, const char* key)@|  return LibCC::readFlag(accessor, property, key)@"
  "freeList|void|(TDeverirHandle list)|static|  static void freeList(TDeverirHandle list)@|  LibCC::freeList(list)@"
  "setAsk|void|(TDeverirHandle context, TDeverirHandle hService, TCCChartsAskPasswordCallback callback)||  void setAsk(TDeverirHandle hService, TCCChartsAskPasswordCallback callback)@|  LibCC::setAsk(FCCHandle, hService, callback)@"
  "deleteObjects|uint8_t|(TDeverirHandle context, TDeverirHandle hService, TDeverirHandle objectList)|objectList: TCCPtrVector|  bool deleteObjects(TDeverirHandle hService, const QList<TDeverirHandle>& objectList)@|  return LibCC::deleteObjects(FCCHandle, hService, TCCPtrVector::Of(objectList).Handle()) != 0@"
  "addField|TDeverirHandle|(TDeverirHandle context, const char* name, TDeverirHandle fields)|fields: TCCStrVector|  TDeverirHandle addField(const QString& name, const QStringList& fields)@|  return LibCC::addField(FCCHandle, TCCTextArg(name), TCCStrVector::Of(fields).Handle())@"
  "copyRows|void|(TDeverirHandle context, TDeverirHandle rows, int32_t current)|rows: TCCIntVector|  void copyRows(const QList<int32_t>& rows, int32_t current)@|  LibCC::copyRows(FCCHandle, TCCIntVector::Of(rows).Handle(), current)@"
  "fetchSchema|void|(TDeverirHandle context, TDeverirHandle holder, const char* schema, const char* table)|schema: QByteArray|  void fetchSchema(TDeverirHandle holder, const QByteArray& schema, const QString& table)@|  LibCC::fetchSchema(FCCHandle, holder, schema.constData(), TCCTextArg(table))@"
  "obtainSQL|void|(TDeverirHandle context, TDeverirHandle hForm, char** sql)|return: QByteArray|  QByteArray obtainSQL(TDeverirHandle hForm)@|  TCCTextResult text@\n  LibCC::obtainSQL(FCCHandle, hForm, text.Out())@\n  return text.Bytes()@"
  "obtainItems|void|(TDeverirHandle context, TDeverirHandle hList, TDeverirHandle* items)|items: out TCCPtrVector|  void obtainItems(TDeverirHandle hList, QList<TDeverirHandle>& items)@|  TCCPtrVector itemsVector@\n  LibCC::obtainItems(FCCHandle, hList, itemsVector.Out())@\n  items.clear()@\n  PourPtrVector(itemsVector.Handle(), items, TCCNilHandle::Keep)@"
  "obtainWords|void|(TDeverirHandle context, TDeverirHandle* words)|words: out TCCStrVector|  void obtainWords(QStringList& words)@|  TCCStrVector wordsVector@\n  LibCC::obtainWords(FCCHandle, wordsVector.Out())@\n  words.clear()@\n  PourStrVector(wordsVector.Handle(), words, TCCNilText::Empty)@"
  "searchItems|uint8_t|(TDeverirHandle context, const char* text, TDeverirHandle* items)|items: out TCCPtrVector|  bool searchItems(const QString& text, QList<TDeverirHandle>& items)@|  TCCPtrVector itemsVector@\n  const bool result = LibCC::searchItems(FCCHandle, TCCTextArg(text), itemsVector.Out()) != 0@\n  items.clear()@\n  PourPtrVector(itemsVector.Handle(), items, TCCNilHandle::Keep)@\n  return result@"
  "runQuery|TDeverirHandle|(TDeverirHandle context, TDeverirHandle query, TDeverirHandle inputKinds, TDeverirHandle inputValues)|input: TCCDictVectors|  TDeverirHandle runQuery(TDeverirHandle query, const QMap<int32_t, TDeverirHandle>& inputs)@|  const TCCDictVectors inputDict = TCCDictVectors::Of(inputs)@\n  return LibCC::runQuery(FCCHandle, query, inputDict.Keys.Handle(), inputDict.Values.Handle())@"
  "createString|TDeverirHandle|(TDeverirHandle context, const char* value)|as: createBytes, value: QByteArray|  TDeverirHandle createBytes(const QByteArray& value)@|  return LibCC::createString(FCCHandle, value.constData())@")

# name|return|parameters|options|what the refusal says
set(refused
  "pourList|void|(TDeverirHandle context, double* values)||its parameter \"double* values\" needs a member of its own"
  "newStructure|STChartsTimeStructure*|(TDeverirHandle context)||its result STChartsTimeStructure* needs a member of its own"
  "contextCreate|TDeverirHandle|(int32_t appCode)||its first parameter is not the engine context"
  "moveObjects|void|(TDeverirHandle context, TDeverirHandle sources, TDeverirHandle targets)|sources: TCCPtrVector, targets: TCCPtrVector|more than one vector parameter"
  "runOn|void|(TDeverirHandle context, TDeverirHandle objects, TDeverirHandle inputKinds, TDeverirHandle inputValues)|objects: TCCPtrVector, input: TCCDictVectors|a vector parameter beside a map"
  "obtainCount|int32_t|(TDeverirHandle context, TDeverirHandle hList)|return: QByteArray|its result as QByteArray without a text handed out"
  "setLabel|void|(TDeverirHandle context, int32_t label)|label: QByteArray|its parameter \"int32_t label\" as QByteArray"
  "fillItems|void|(TDeverirHandle context, TDeverirHandle items)|items: out TCCPtrVector|its parameter \"TDeverirHandle items\" as out TCCPtrVector")

if(DEFINED REFUSED)
  list(GET refused ${REFUSED} row)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 ret)
  list(GET fields 2 params)
  list(GET fields 3 options)
  string(REPLACE ", " ";" options "${options}")
  _deverir_facade_member(${name} "${ret}" "${params}" "${options}" TFamily decl def)
  return()
endif()

foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 ret)
  list(GET fields 2 params)
  list(GET fields 3 options)
  list(GET fields 4 expected_decl)
  list(GET fields 5 expected_body)
  string(REPLACE "@" ";" expected_decl "${expected_decl}")
  string(REPLACE "@" ";" expected_body "${expected_body}")
  string(REPLACE "\\n" "\n" expected_body "${expected_body}")
  string(REPLACE ", " ";" options "${options}")
  _deverir_facade_member(${name} "${ret}" "${params}" "${options}" TFamily decl def)
  if(NOT decl STREQUAL "${expected_decl}\n")
    string(APPEND failures "${name}: declared as\n${decl}instead of\n${expected_decl}\n\n")
  endif()
  string(REGEX REPLACE "^[^\n]*\n{\n(.*)\n}\n\n$" "\\1" body "${def}")
  if(NOT body STREQUAL expected_body)
    string(APPEND failures "${name}: defined as\n${def}with a body other than\n${expected_body}\n\n")
  endif()
  string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*\\(" member "${expected_decl}")
  string(REPLACE "(" "\\(" member "${member}")
  if(NOT def MATCHES "^[^\n]* TFamily::${member}")
    string(APPEND failures "${name}: not defined in its class:\n${def}\n\n")
  endif()
endforeach()

list(LENGTH refused refused_count)
math(EXPR last "${refused_count} - 1")
foreach(index RANGE ${last})
  list(GET refused ${index} row)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 4 message)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DREFUSED=${index} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_QUIET)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  if(result EQUAL 0)
    string(APPEND failures "${name}: generated although the facade cannot forward it\n\n")
  elseif(NOT output MATCHES "forward ${name}: ")
    string(APPEND failures "${name}: refused without naming the entry:\n${output}\n\n")
  else()
    string(FIND "${output}" "${message}" at)
    if(at LESS 0)
      string(APPEND failures "${name}: refused without saying \"${message}\":\n${output}\n\n")
    endif()
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
