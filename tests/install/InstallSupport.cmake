# Shared by the install tests: a temporary prefix and a checked command.

function(make_temp_dir out)
    execute_process(COMMAND mktemp -d -t zimble-install-XXXXXX OUTPUT_VARIABLE dir
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${out} ${dir} PARENT_SCOPE)
endfunction()

# fail(<message>): removes the temporary folder, then fails the test.
function(fail message)
    file(REMOVE_RECURSE ${TEMP})
    message(FATAL_ERROR "${message}")
endfunction()

# run(<what> COMMAND ...): runs it, fails the test with its output when it fails; the output is
# left in RUN_OUTPUT.
macro(run what)
    execute_process(${ARGN} RESULT_VARIABLE run_result OUTPUT_VARIABLE RUN_OUTPUT ERROR_VARIABLE run_error)
    if(NOT run_result EQUAL 0)
        fail("${what} failed (${run_result}):\n${RUN_OUTPUT}\n${run_error}")
    endif()
endmacro()
