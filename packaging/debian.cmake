# Debian packages (cpack -G DEB), laid out as the distribution lays out its own
# libraries: libq4v0 holds the shared library, libq4v-dev the header, the
# unversioned link, the CMake package and q4v.pc, and the grading commands
# with their manual pages. Configure with
# -DCMAKE_INSTALL_PREFIX=/usr to get the multiarch library folder.
#
# What Debian's checks (lintian) ask of them, and where it is met:
# - a copyright file and a changelog.Debian.gz in /usr/share/doc/<package>/,
#   installed only when packaging (EXCLUDE_FROM_ALL), not by a plain install;
# - a stripped library (CPACK_STRIP_FILES);
# - the loader's cache refreshed by the ldconfig trigger, not by maintainer
#   scripts. CPack writes postinst and postrm scripts that call ldconfig
#   whenever it scans the package for libraries itself, which it does for its
#   own shlibdeps and shlibs options; so those are off, dpkg-shlibdeps runs
#   from cpack-deb.cmake.in, and the shlibs and triggers control files are ours;
# - a shlibs file that asks for this version or later, not exactly this build;
# - the one warning that does not apply to these packages is overridden, with
#   its reason, in packaging/<package>.lintian-overrides.

set(Q4V_PACKAGE_CONTACT "q4v developers <q4v-devel@lists.example.org>" CACHE STRING
  "Maintainer field of the Debian packages (name <address>)")

set(q4v_pkg_dir ${CMAKE_CURRENT_LIST_DIR})
set(q4v_pkg_build ${PROJECT_BINARY_DIR}/packaging)
set(q4v_runtime_package libq4v${PROJECT_VERSION_MAJOR})
set(q4v_dev_package libq4v-dev)
set(q4v_python_package python3-q4v)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME q4v)
set(CPACK_PACKAGE_VENDOR "q4v")
set(CPACK_PACKAGE_CONTACT "${Q4V_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development python)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Both packages come from one source, so lintian checks them as a pair (for
# instance that their descriptions differ).
set(CPACK_DEBIAN_PACKAGE_SOURCE q4v)
set(CPACK_STRIP_FILES ON)
# Each package's description below starts with its own synopsis; a summary
# shared by both would be put in front of each.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

# The changelog's latest entry names the version being packaged.
file(STRINGS ${q4v_pkg_dir}/changelog q4v_changelog_top LIMIT_COUNT 1)
set(q4v_deb_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
if(NOT q4v_changelog_top MATCHES "^q4v \\(${q4v_deb_version}\\) ")
  message(WARNING "packaging/changelog does not start with an entry for ${q4v_deb_version}; "
    "add one before building the Debian packages")
endif()

# --- libq4v0 ---
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${q4v_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "viewer toolkit for small interactive OpenGL programs - shared library
This toolkit gives a program one window with an orbit camera, a light and
on-screen controls (switches, scrollbars, key actions, help), and calls the
program's own function to draw its scene with fixed-function OpenGL.
.
This package holds the shared library that programs built with it need.")
file(CONFIGURE OUTPUT ${q4v_pkg_build}/runtime/shlibs
  CONTENT "libq4v ${PROJECT_VERSION_MAJOR} ${q4v_runtime_package} (>= ${PROJECT_VERSION})\n")
configure_file(${q4v_pkg_dir}/${q4v_runtime_package}.triggers ${q4v_pkg_build}/runtime/triggers
  COPYONLY)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${q4v_pkg_build}/runtime/shlibs ${q4v_pkg_build}/runtime/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
file(READ ${q4v_pkg_dir}/cpack-deb.cmake.in q4v_cpack_deb)
string(CONFIGURE "${q4v_cpack_deb}" q4v_cpack_deb @ONLY)
file(GENERATE OUTPUT ${q4v_pkg_build}/cpack-deb.cmake CONTENT "${q4v_cpack_deb}")
set(CPACK_PROJECT_CONFIG_FILE ${q4v_pkg_build}/cpack-deb.cmake)

# --- libq4v-dev ---
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${q4v_dev_package})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "viewer toolkit for small interactive OpenGL programs - development files
Everything needed to build a program on the toolkit: the header q4v.h, which
documents the whole API (C and C++), the CMake package (find_package(q4v)
gives the target q4v::q4v) and the pkg-config file q4v.pc; and the commands
that grade a class's scenes: q4v-compare, which says how close two pictures
are, and q4v-grade, which renders every student's program at the same states
as a model solution and writes one report.")
# Both the CMake package and q4v.pc hand GL, GLU and GLUT on to the program.
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "libgl-dev, libglu1-mesa-dev | libglu-dev, libglut-dev | freeglut3-dev, python3, xvfb, pkg-config")

# --- python3-q4v ---
# Pure Python over the shared library, so one package serves every
# architecture; it needs the library of this version or later.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${q4v_python_package})
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
  "python3:any, ${q4v_runtime_package} (>= ${PROJECT_VERSION}), python3-opengl")
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "viewer toolkit for small interactive OpenGL programs - Python 3
The same window, camera, controls, pictures and state line from Python:
import q4v, draw the scene with PyOpenGL (GL, GLU and GLUT's solids), and
nothing to compile. Controls return objects whose value the scene reads;
callbacks are Python functions.
.
This package holds the q4v module for Python 3.")

# The changelog is compressed as Debian wants it: maximum compression, and no
# file name or time stamp, so that the same text always gives the same bytes.
add_custom_command(OUTPUT ${q4v_pkg_build}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${q4v_pkg_dir}/changelog ${q4v_pkg_build}/changelog.Debian
  COMMAND gzip -9nf ${q4v_pkg_build}/changelog.Debian
  DEPENDS ${q4v_pkg_dir}/changelog
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(q4v_package_docs ALL DEPENDS ${q4v_pkg_build}/changelog.Debian.gz)
foreach(component runtime development python)
  if(component STREQUAL runtime)
    set(package ${q4v_runtime_package})
  elseif(component STREQUAL python)
    set(package ${q4v_python_package})
  else()
    set(package ${q4v_dev_package})
  endif()
  install(FILES ${q4v_pkg_dir}/copyright ${q4v_pkg_build}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component}
    EXCLUDE_FROM_ALL)
  # The warnings lintian gives that do not apply here, each with its reason.
  install(FILES ${q4v_pkg_dir}/${package}.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    RENAME ${package}
    COMPONENT ${component}
    EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
