# Precompiled headers: the standard library, SQLite and Qt headers that most units of a layer
# include, parsed once per layer instead of once per unit. Only outside headers go in, so that a
# change to one of the program's own headers rebuilds no more than before.
#
# A target either precompiles a set of its own or reuses a donor's (REUSE_FROM). A donor must be
# compiled with the same flags as the targets that reuse it and with no define they lack; they may
# have more (a test program links more of Qt than its donor), which the compiler accepts.
option(TALLOMIR_PRECOMPILED_HEADERS "Precompile the outside headers each layer includes most" ON)

set(TALLOMIR_CORE_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <limits> <map>
    <memory> <mutex> <optional> <set> <string> <tuple> <utility> <vector>
    <sqlite3.h>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
    <QHash> <QList> <QLocale> <QObject> <QSet> <QString> <QStringList> <QThread> <QUrl>
    <QVariant> <QVariantMap>)

set(TALLOMIR_GUI_HEADERS
    ${TALLOMIR_CORE_HEADERS}
    <QAbstractButton> <QAbstractItemView> <QAction> <QApplication> <QColor> <QEvent>
    <QFocusEvent> <QFont> <QFontMetricsF> <QGuiApplication> <QHeaderView> <QIcon> <QImage>
    <QItemSelectionModel> <QKeyEvent> <QKeySequence> <QLabel> <QLineEdit> <QMenu> <QMimeData>
    <QMouseEvent> <QPainter> <QPainterPath> <QPointer> <QPushButton> <QRect> <QRectF> <QScreen>
    <QScrollBar> <QStyle> <QTextDocument> <QTimer> <QTreeView> <QWidget>)

set(TALLOMIR_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <QTemporaryDir>)

# Precompiles the named set (CORE, GUI, CORE_TESTS or GUI_TESTS) for `target`.
function(tallomir_precompile target set)
    if(NOT TALLOMIR_PRECOMPILED_HEADERS)
        return()
    endif()
    if(set STREQUAL "CORE")
        set(headers ${TALLOMIR_CORE_HEADERS})
    elseif(set STREQUAL "GUI")
        set(headers ${TALLOMIR_GUI_HEADERS})
    elseif(set STREQUAL "CORE_TESTS")
        set(headers ${TALLOMIR_CORE_HEADERS} ${TALLOMIR_TEST_HEADERS})
    elseif(set STREQUAL "GUI_TESTS")
        set(headers ${TALLOMIR_GUI_HEADERS} ${TALLOMIR_TEST_HEADERS} <QTest> <QSignalSpy>)
    else()
        message(FATAL_ERROR "No precompiled header set named ${set}")
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Compiles each of the targets after `donor` with the donor's precompiled headers.
function(tallomir_reuse_precompiled donor)
    if(NOT TALLOMIR_PRECOMPILED_HEADERS)
        return()
    endif()
    foreach(target ${ARGN})
        target_precompile_headers(${target} REUSE_FROM ${donor})
    endforeach()
endfunction()

# Clang's precompiled headers record the times of the headers they were made from, which ccache's
# copy of one made earlier cannot match: they record none.
if(TALLOMIR_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
endif()
