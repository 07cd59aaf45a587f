# Every library is the sources of its folder: a new unit needs no edit here.
set(TERVANDA_WARNINGS -Wall -Wextra)

# Loading the precompiled header costs a source about as much as compiling
# its own code; sources compiled in batches load it once per batch. Each
# batched source is still a file of its own: its helpers in the anonymous
# namespace are what the compiler would say of a header. A source of the
# program that opens a namespace to the rest of the file or defines a macro
# would change what the sources after it in its batch mean, so it compiles
# alone. Tests (TESTS) open only the namespaces of their shared support
# headers, which every test of a folder may see.
function(tervanda_unity name)
  cmake_parse_arguments(TU "TESTS" "" "" ${ARGN})
  if(NOT TERVANDA_UNITY)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  if(TU_TESTS)
    return()
  endif()
  get_target_property(srcs ${name} SOURCES)
  foreach(src IN LISTS srcs)
    if(src MATCHES "\\.cpp$")
      file(STRINGS ${src} opens REGEX "^(using namespace|#define)")
      if(opens)
        set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# The rooms of one folder (ui/, ui/tools/, ui/dialogs/, ...): their sources
# are ordered by file name across the rooms, so that the batches a library
# compiles in do not change when a file moves from room to room.
function(tervanda_room_sources out)
  set(keyed)
  foreach(d IN LISTS ARGN)
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
    foreach(f IN LISTS s)
      get_filename_component(n ${f} NAME)
      list(APPEND keyed "${n}|${f}")
    endforeach()
  endforeach()
  list(SORT keyed)
  set(srcs)
  foreach(k IN LISTS keyed)
    string(REGEX REPLACE "^[^|]*[|]" "" f "${k}")
    list(APPEND srcs ${f})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(tervanda_library name)
  cmake_parse_arguments(TL "" "" "ROOMS;DIRS;LINK" ${ARGN})
  tervanda_room_sources(srcs ${TL_ROOMS})
  foreach(d IN LISTS TL_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${TERVANDA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${TL_LINK})
  tervanda_unity(${name})
  if("Qt6::Widgets" IN_LIST TL_LINK)
    tervanda_precompile(${name} WIDGETS)
  else()
    tervanda_precompile(${name})
  endif()
endfunction()

# Qt's, the standard library's and GoogleTest's headers are parsed once per
# build, not once per source or per target: a cold build on two cores spends
# most of its time there, and every copy of a precompiled header weighs
# about 150 MB. Targets compiled alike share one, made by a small host
# target of their flavour: libraries, libraries with widgets, tests and
# widget tests (the tests compile unoptimised, which a shared header must
# match).
set(TERVANDA_PCH <QByteArray> <QString> <QStringList> <QList> <QHash> <QImage> <QPainter> <QFile> <QDir>
    <QFileInfo> <QColor> <QPoint> <QRect> <QtCore> <QtGui> <algorithm> <cmath> <functional> <map> <memory>
    <string> <vector>)
set(TERVANDA_WIDGETS_PCH <QApplication> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QComboBox> <QCheckBox>
    <QRadioButton> <QGroupBox> <QListWidget> <QTableWidget> <QToolButton> <QMenu> <QAction> <QKeyEvent>
    <QtWidgets>)

function(tervanda_pch_host host widgets tests)
  if(TARGET ${host})
    return()
  endif()
  add_library(${host} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_host.cpp)
  set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  set(headers ${TERVANDA_PCH})
  target_link_libraries(${host} PRIVATE Qt6::Core Qt6::Gui)
  if(widgets)
    list(APPEND headers ${TERVANDA_WIDGETS_PCH})
    target_link_libraries(${host} PRIVATE Qt6::Widgets)
  endif()
  if(tests)
    list(APPEND headers <gtest/gtest.h>)
    target_link_libraries(${host} PRIVATE GTest::gtest)
    if(widgets)
      list(APPEND headers <QTest>)
      target_link_libraries(${host} PRIVATE Qt6::Test)
    endif()
    if(TERVANDA_SANITIZE)
      target_compile_options(${host} PRIVATE ${TERVANDA_TEST_SANITIZE_OPTIONS})
    endif()
  endif()
  target_precompile_headers(${host} PRIVATE ${headers})
endfunction()

# tervanda_precompile(target [WIDGETS] [TESTS]): WIDGETS for targets that
# link QtWidgets, TESTS for the test executables.
function(tervanda_precompile name)
  cmake_parse_arguments(TP "WIDGETS;TESTS" "" "" ${ARGN})
  if(TERVANDA_FUZZ OR NOT TERVANDA_PRECOMPILE)
    return()
  endif()
  set(host tervanda_pch)
  if(TP_WIDGETS)
    string(APPEND host _widgets)
  endif()
  if(TP_TESTS)
    string(APPEND host _tests)
  endif()
  tervanda_pch_host(${host} "${TP_WIDGETS}" "${TP_TESTS}")
  target_precompile_headers(${name} REUSE_FROM ${host})
endfunction()

# Test code compiles much and runs little: unoptimised it builds in about
# half the time, while the code under test keeps its -O1. Its own globals
# (mostly the sanitizers' descriptors of its checks) are not fenced, which
# spares every test's start the registration of some 200,000 of them; the
# globals of the code under test keep their fences.
set(TERVANDA_TEST_SANITIZE_OPTIONS -O0 --param=asan-globals=0)

# What every test's sanitizers are told: the known leaks of the libraries
# below us, and a stack for each undefined behaviour, which ends the test.
set(TERVANDA_SANITIZER_ENV "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# One test executable per folder keeps link time low on small CI machines.
function(tervanda_tests name)
  cmake_parse_arguments(TT "WIDGETS" "" "ROOMS;DIRS;LINK" ${ARGN})
  tervanda_room_sources(srcs ${TT_ROOMS})
  foreach(d IN LISTS TT_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${TERVANDA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${TT_LINK} testsupport GTest::gtest GTest::gmock)
  if(TERVANDA_SANITIZE)
    target_compile_options(${name} PRIVATE ${TERVANDA_TEST_SANITIZE_OPTIONS})
  endif()
  tervanda_unity(${name} TESTS)
  if(TT_WIDGETS)
    # <QTest> is among the precompiled headers: its include folder comes
    # with the library.
    target_link_libraries(${name} PRIVATE Qt6::Test)
    tervanda_precompile(${name} WIDGETS TESTS)
  else()
    tervanda_precompile(${name} TESTS)
  endif()
  # Tests read the data staged beside the executables.
  add_dependencies(${name} tervanda_data)
  if(TT_WIDGETS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/mains/widgets_main.cpp)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/mains/gui_main.cpp)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TERVANDA_SOURCE_DIR=${PROJECT_SOURCE_DIR};TERVANDA_BINARY_DIR=${PROJECT_BINARY_DIR};${TERVANDA_SANITIZER_ENV}")
endfunction()

# moc runs for the targets whose sources declare meta-objects; for the
# others it would scan every header and leave an empty file, which each of
# them then compiles with the precompiled header.
function(tervanda_automoc_where_needed dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(automoc ${t} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    get_target_property(base ${t} SOURCE_DIR)
    set(needed OFF)
    foreach(src IN LISTS srcs)
      if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(h|cpp)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${base})
      if(EXISTS ${src})
        file(STRINGS ${src} declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(declares)
          set(needed ON)
          break()
        endif()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${t} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tervanda_automoc_where_needed(${sub})
  endforeach()
endfunction()


# A header that has no source of its own is compiled alone by no source of
# ours; for the compile-alone check each such header of src/, tools/ and
# fuzz/ gets a one-line source in the build folder that includes nothing
# else. Headers of the widget rooms (ui/, app/ and the window/ folders)
# see QtWidgets; the others see only what the libraries without widgets
# bring.
function(tervanda_headers_alone)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src/*.h
       ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/fuzz/*.h)
  set(plain)
  set(widgets)
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "[.]h$" ".cpp" own ${header})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${own})
      continue()
    endif()
    set(out ${CMAKE_BINARY_DIR}/alone-headers/${own})
    set(include_line "#include \"${PROJECT_SOURCE_DIR}/${header}\"")
    # Written only when it changes, so a new configure compiles nothing again.
    file(CONFIGURE OUTPUT ${out} CONTENT "@include_line@\n" @ONLY)
    if(header MATCHES "^src/(ui|app)/|/window/")
      list(APPEND widgets ${out})
    else()
      list(APPEND plain ${out})
    endif()
  endforeach()
  if(plain)
    add_library(alone_headers OBJECT ${plain})
    target_compile_options(alone_headers PRIVATE ${TERVANDA_WARNINGS})
    target_link_libraries(alone_headers PRIVATE document formats_dxf formats_dgn formats_geomap formats_tango
                          formats_shp formats_swing formats_swde formats_ewmapa raster raster_vectorize print
                          geodesy_calc geodesy_points geodesy_tin geodesy_topology geodesy_sections toolsupport)
    set_target_properties(alone_headers PROPERTIES AUTOMOC OFF)
  endif()
  if(widgets)
    add_library(alone_headers_widgets OBJECT ${widgets})
    target_compile_options(alone_headers_widgets PRIVATE ${TERVANDA_WARNINGS})
    target_link_libraries(alone_headers_widgets PRIVATE ui ui_macros)
    set_target_properties(alone_headers_widgets PROPERTIES AUTOMOC OFF)
  endif()
endfunction()
