# cmake -DVERSION=x.y -DCHANGELOG=... -DMETAINFO=... -P PackageVersion.cmake
# A new version needs its entry in the package's changelog and a release in
# the AppStream description: the newest of each must name it.
file(STRINGS ${CHANGELOG} first LIMIT_COUNT 1)
if(NOT first MATCHES "^dtelemetry \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG} does not start with a Debian changelog entry: ${first}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "the newest entry of ${CHANGELOG} is ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\"")
  message(FATAL_ERROR "${METAINFO} has no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "the newest release in ${METAINFO} is ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
