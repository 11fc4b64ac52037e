// Matrix text: rows at ";", elements at ",", the first row fixing the width.
#include <cstdlib>
#include <cstring>
#include <string>

#include "floating/TextField.h"
#include "rational/Matrix.h"

namespace kv {
namespace {

struct Text {
    char* p;
    explicit Text(char* s) : p(s) {}
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { std::free(p); }
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool MatrixParse(BigMatrix& r, const char* text) {
    // Closing brackets, a final ";" and trailing blanks go: the text ends at
    // its last digit (or, without any digit, after its first character).
    std::string t(text);
    std::size_t end = t.size();
    while (end > 0 && !isDigit(t[end - 1])) --end;
    t.resize(end ? end : std::min<std::size_t>(1, t.size()));

    const std::int32_t rows = countFields(t.c_str(), ";");
    std::int32_t cols;
    {
        Text first(getField(t.c_str(), ";", 1));
        cols = countFields(first.p, ",");
    }
    bool ok = MatrixShapeFits(rows, cols);
    BigMatrix m{};
    if (ok) MatrixZero(m, rows, cols);
    for (std::int32_t i = 0; ok && i < rows; ++i) {
        Text row(getField(t.c_str(), ";", i + 1));
        for (std::int32_t j = 0; ok && j < cols; ++j) {
            Text field(getField(row.p, ",", j + 1));
            ok = FractionParse(m.elements[i][j], field.p);
        }
    }
    if (!ok) MatrixZero(m, 1, 1);
    MatrixMove(r, m);
    return ok;
}

} // namespace kv
