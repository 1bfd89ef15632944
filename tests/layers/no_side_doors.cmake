# The include path cannot hide what a folder path or a relative path reaches:
# <QtWidgets/QWidget> lies under Qt's own root, which Qt Core needs on every
# path, and "../app/X.h" is found beside the including file. Refuses both in
# the layers below the window (-DSOURCE_DIR is src/).
set(layers common settings store import reports viewer export)
set(found "")
foreach(layer ${layers})
    file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
    foreach(file ${files})
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line ${lines})
            if(line MATCHES "<Qt(Gui|Widgets|PrintSupport|OpenGL|Svg)/" OR line MATCHES "\"\\.\\./")
                file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
                string(APPEND found "  ${name}: ${line}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Includes past the layer rule below app/:\n${found}")
endif()
