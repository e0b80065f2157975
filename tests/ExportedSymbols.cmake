# Reads the built bundle's dynamic symbol table and fails on any defined symbol other than the
# plug-in's entry points. Run by ctest: cmake -DLIBRARY=<.so> -DNM=<nm> -P ExportedSymbols.cmake
set(allowed GetPluginFactory ModuleEntry ModuleExit)

execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${LIBRARY}"
    OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()

string(REPLACE "\n" ";" lines "${table}")
set(found "")
set(unexpected "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ")
        set(symbol "${CMAKE_MATCH_1}")
        list(APPEND found "${symbol}")
        if(NOT symbol IN_LIST allowed)
            list(APPEND unexpected "${symbol}")
        endif()
    endif()
endforeach()

list(LENGTH unexpected count)
if(count GREATER 0)
    list(JOIN unexpected "\n  " shown)
    message(FATAL_ERROR "${LIBRARY} exports ${count} symbols besides the entry points:\n  ${shown}")
endif()
foreach(symbol IN LISTS allowed)
    if(NOT symbol IN_LIST found)
        message(FATAL_ERROR "${LIBRARY} does not export ${symbol}")
    endif()
endforeach()
message(STATUS "exports exactly: ${allowed}")
