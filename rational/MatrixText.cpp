// Matrix text: rows at ";", elements at ",", the first row fixing the width.
#include <algorithm>
#include <string>

#include "floating/TextField.h"
#include "rational/Matrix.h"

namespace kv {

bool MatrixParse(BigMatrix& r, const char* text) {
    // Closing brackets, a final ";" and trailing blanks go: the text ends at
    // its last digit (or, without any digit, after its first character).
    std::string t(text);
    std::size_t end = t.size();
    while (end > 0 && !(t[end - 1] >= '0' && t[end - 1] <= '9')) --end;
    t.resize(end ? end : std::min<std::size_t>(1, t.size()));

    const std::int32_t rows = countFields(t, ";");
    const std::int32_t cols = countFields(getField(t, ";", 1), ",");
    bool ok = MatrixShapeFits(rows, cols);
    Matrix built;  // released should an element be too large to hold
    BigMatrix& m = built.record();
    if (ok) MatrixZero(m, rows, cols);
    for (std::int32_t i = 0; ok && i < rows; ++i) {
        const std::string row = getField(t, ";", i + 1);
        for (std::int32_t j = 0; ok && j < cols; ++j) ok = FractionParse(m.elements[i][j], getField(row, ",", j + 1).c_str());
    }
    if (!ok) MatrixZero(m, 1, 1);
    MatrixMove(r, m);
    return ok;
}

} // namespace kv
