# Precompiled headers: the Qt and standard headers that nearly every file of a target
# includes through core/bot.h and friends. Parsing them is about half of the compile
# time of a typical file.
set(TARROW_PCH_HEADERS
  <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString>
  <QStringList> <QTimer>
  <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <vector>)
set(TARROW_PCH_TEST_HEADERS <QTest> <gtest/gtest.h> <gmock/gmock.h>)

option(TARROW_PCH "Use precompiled headers" ON)

# tarrow_precompile(<target> [TESTS]): gives the target its own precompiled header;
# TESTS adds the test framework's headers.
function(tarrow_precompile target)
  if(NOT TARROW_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  set(headers ${TARROW_PCH_HEADERS})
  if(ARG_TESTS)
    list(APPEND headers ${TARROW_PCH_TEST_HEADERS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
