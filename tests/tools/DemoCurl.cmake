# The printed command quotes what a shell would read (&, spaces, quotes), masks credentials, writes
# headers as "Name: value" and has no data option without a body. Port 1 refuses at once, so the
# send itself fails quickly (exit 1) after the command was printed.
set(arguments_get -X GET "http://127.0.0.1:1/a?x=1&y=2" -H "X-Api-Key: k1" -H "X-Note: it's")
set(expected_get "curl -X GET 'http://127.0.0.1:1/a?x=1&y=2' -H 'X-Api-Key: ********' -H 'X-Note: it'\\''s'\n")
set(arguments_post -X POST -d "{\"a\": 1}" -bearer tok http://127.0.0.1:1/b)
set(expected_post "curl -X POST 'http://127.0.0.1:1/b' -H 'Authorization: ********' -H 'Content-Type: application/json' --data-raw '{\"a\": 1}'\n")
foreach(case get post)
    execute_process(COMMAND ${PROGRAM} ${arguments_${case}} RESULT_VARIABLE result OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    string(FIND "${out}" "As a shell command: ${expected_${case}}" at)
    if(NOT result EQUAL 1 OR at EQUAL -1 OR out MATCHES "tok|k1")
        message(FATAL_ERROR "${case}: exit ${result}\nexpected: ${expected_${case}}\nstdout: ${out}\nstderr: ${err}")
    endif()
endforeach()
