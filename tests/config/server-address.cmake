# Run with -DSOURCE_DIR=<source tree> -P; with -DREFUSE=<address> (or -DREFUSE_SERVICE=<url>)
# it only tries that one.
include(${SOURCE_DIR}/cmake/ServiceAddress.cmake)

if(DEFINED REFUSE)
  verolt_server_origin(_origin "${REFUSE}")
  return()
endif()
if(DEFINED REFUSE_SERVICE)
  verolt_check_service_url(VEROLT_TILE_URL "${REFUSE_SERVICE}")
  return()
endif()

set(_cases
  "127.0.0.1:8765|http://127.0.0.1:8765"
  "order.example.com|http://order.example.com"
  "http://127.0.0.1:8765/|http://127.0.0.1:8765"
  "https://order.example.com|https://order.example.com"
  "HTTPS://order.example.com:8443|https://order.example.com:8443"
  "https://[::1]:8443|https://[::1]:8443"
  "localhost:1|http://localhost:1"
  "https://order-1.example.com:65535|https://order-1.example.com:65535")
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _pair "${_case}")
  list(GET _pair 0 _address)
  list(GET _pair 1 _expected)
  verolt_server_origin(_origin "${_address}")
  if(NOT _origin STREQUAL _expected)
    message(FATAL_ERROR "${_address} gave ${_origin}, not ${_expected}")
  endif()
endforeach()

foreach(_bad "ftp://order.example.com" "https://order.example.com/velmarn" "https://user@order.example.com"
             "https://" "order example.com:80" "127.0.0.1:0" "127.0.0.1:99999" "127.0.0.1:0080000" ".."
             "order..example.com" ".order.example.com" "-order.example.com" "order-.example.com"
             "999.0.0.1" "10.0.1" "https://[::1]:65536" "https://[1:::2]")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DREFUSE=${_bad} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
  if(_rc EQUAL 0 OR NOT _err MATCHES "VEROLT_SERVER_ADDRESS")
    message(FATAL_ERROR "${_bad} was not refused with a message naming the setting: ${_err}")
  endif()
endforeach()
# The other services' addresses are held to the same host and port.
foreach(_bad "http://127.0.0.1:0/tiles/{z}/{x}/{y}.png" "http://../geocoder")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DREFUSE_SERVICE=${_bad} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
  if(_rc EQUAL 0 OR NOT _err MATCHES "VEROLT_TILE_URL")
    message(FATAL_ERROR "${_bad} was not refused with a message naming the setting: ${_err}")
  endif()
endforeach()
verolt_check_service_url(VEROLT_TILE_URL "http://127.0.0.1:8765/tiles/{z}/{x}/{y}.png")
message(STATUS "server address forms: all as expected")
