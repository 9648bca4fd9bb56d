# The addresses of the services the app talks to, checked when the build is configured
# so that a mistyped one fails here and not on the customer's phone.

# The order server's origin ("scheme://host[:port]", no trailing "/") from its setting:
# "https://host[:port]" or "http://host[:port]" as written, a bare "host:port" (or
# "host") meaning plain http, as it always has.
function(verolt_server_origin out address)
  string(STRIP "${address}" _a)
  string(REGEX REPLACE "/+$" "" _a "${_a}")
  if(NOT _a MATCHES "^[A-Za-z][A-Za-z0-9+.-]*://")
    set(_a "http://${_a}")
  endif()
  string(REGEX MATCH "^([A-Za-z]+)://" _scheme "${_a}")
  string(TOLOWER "${CMAKE_MATCH_1}" _scheme)
  if(NOT _scheme MATCHES "^https?$")
    message(FATAL_ERROR "VEROLT_SERVER_ADDRESS '${address}': the order server is reached by https:// or http:// only")
  endif()
  string(REGEX REPLACE "^[A-Za-z]+://" "${_scheme}://" _a "${_a}")
  # A host name, an IPv4 address or a bracketed IPv6 one, then an optional port; no
  # path, user or query.
  if(NOT _a MATCHES "^https?://([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]+)?$")
    message(FATAL_ERROR "VEROLT_SERVER_ADDRESS '${address}' is not https://host[:port] or host:port")
  endif()
  set(${out} "${_a}" PARENT_SCOPE)
endfunction()

# The other services are whole URLs (a template for the tiles); each names its scheme.
function(verolt_check_service_url name url)
  if(NOT url MATCHES "^https?://[^/?#]+")
    message(FATAL_ERROR "${name} '${url}' must start with https:// or http:// and a host")
  endif()
endfunction()
