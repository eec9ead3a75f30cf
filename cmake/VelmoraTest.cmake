# velmora_add_test(NAME <name> SOURCES <files...> LABEL unit|gui|integration [LIBS <libs...>])
#
# One Qt Test program registered with CTest. Integration tests need the disposable SSH host
# (the "testhost" fixture) and never run at the same time as each other.
function(velmora_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL)
        message(FATAL_ERROR "velmora_add_test(${T_NAME}): LABEL is required")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE velmora_test_common Qt6::Test ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(env "QT_QPA_PLATFORM=offscreen" "VELMORA_TEST_HOST_ENV=${VELMORA_TEST_HOST_ENV}"
            "VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${env}")
    if(T_TIMEOUT)
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
    else()
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
    endif()
    if(T_LABEL STREQUAL "integration" OR T_LABEL STREQUAL "gui")
        set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED testhost RESOURCE_LOCK testhost)
    endif()
endfunction()

# velmora_use_installer(<test>): the test runs this build's velmora-download.run
# (InstallerProcess.h) and may stamp its install tree with another version.
function(velmora_use_installer test)
    add_dependencies(${test} velmora-installer)
    target_sources(${test} PRIVATE ${CMAKE_SOURCE_DIR}/tests/core/update/InstallerProcess.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/core/update/InstallerProcess.h)
    target_include_directories(${test} PRIVATE ${CMAKE_SOURCE_DIR}/tests/core/update)
    target_compile_definitions(${test} PRIVATE
        VELMORA_INSTALLER_RUN="${VELMORA_INSTALLER}"
        VELMORA_INSTALLER_STAGE="${VELMORA_INSTALLER_STAGE}"
        VELMORA_MAKE_INSTALLER="${CMAKE_SOURCE_DIR}/packaging/make-installer.sh")
endfunction()
