# Joins docs/reference/*.txt into a C++ source that defines kReferenceText.
# cmake -DSRC_DIR=<docs/reference> -DOUT=<file.cpp> -P EmbedReference.cmake
file(GLOB files ${SRC_DIR}/*.txt)
list(SORT files)
set(text "")
foreach(f ${files})
  file(READ ${f} t)
  string(APPEND text "${t}\n")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from docs/reference/*.txt: edit those.\nnamespace basic {\nextern const char* const kReferenceText;\nconst char* const kReferenceText = R\"kvref(${text})kvref\";\n}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
