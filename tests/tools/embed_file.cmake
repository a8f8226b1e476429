# Writes IN as a C array kDefaultDescription with its size kDefaultDescriptionSize into OUT.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "const unsigned char kDefaultDescription[] = {${bytes}};\nconst size_t kDefaultDescriptionSize = ${size};\n")
