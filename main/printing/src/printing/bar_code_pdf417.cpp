/*
 * Encodes text as a PDF417 symbol in text compaction mode and draws it on a device context.
 * SetText turns characters into codewords and may be called repeatedly, each call adding to the
 * text before it; Build puts length, padding and error correction around them and fixes the grid.
 * The size functions and Draw build on demand once a column count is set, and new text or columns
 * discard the finished grid. When Draw refuses a symbol it leaves the reason in the last error.
 */
#include "printing/bar_code_pdf417.h"

#include <cstdint>
#include <cstring>

#include "platform/ui/gdi_pen.h"
#include "utility_ui/font_sizes.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

#include "pdf417_tables.inc"

const char kAlphaTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
const char kLowerTable[] = "abcdefghijklmnopqrstuvwxyz ";
// Position 25 is the latch to punctuation, a second '.' that the search
// below never reaches because the first '.' stands at 17.
const char kMixedTable[] = "0123456789&\r\t,:#-.$/+%*=^. ";
const char kPunctuationTable[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

// Indexed by sub-mode, and searched in this order by SetText: a ',' met in alpha mode is found in
// the mixed table before the punctuation table.
const char* const kTables[4] = {kAlphaTable, kLowerTable, kMixedTable, kPunctuationTable};
const int kTableLengths[4] = {27, 27, 27, 29};

const int kStartPattern = 0x1FEA8;  // 17 modules
const int kStopPattern = 0x3FA29;   // 18 modules
const int kMaxRows = 90;
const int kMaxColumns = 30;

int ValueIn(int table, char c)
{
    if (c == '\0')
        return -1;
    for (int i = 0; i < kTableLengths[table]; ++i) {
        if (kTables[table][i] == c)
            return i;
    }
    return -1;
}

}  // namespace

COPPBarCodePDF417::COPPBarCodePDF417() { Reset(); }

void COPPBarCodePDF417::Reset()
{
    // Row height and column count return to their defaults as well, so both have to be set again
    // after a Reset.
    m_textCodewords.clear();
    m_symbolCodewords.clear();
    m_rowHeight = 10;
    m_dataColumns = 0;
    m_subMode = Alpha;
    m_shiftReturn = Alpha;
    m_shifted = false;
    m_pendingValue = 0;
    m_hasPending = false;
    m_symbolColumns = 1;
    m_dataLength = 0;
    m_errorCount = 0;
    m_errorLevel = 0;
    m_padCount = 0;
}

// The height is in pixels of this context, so it suits only drawing at the same resolution.
// Codewords do not depend on it, and a built symbol stays valid.
void COPPBarCodePDF417::SetRowHeight(CDC* dc, double inches) { m_rowHeight = OSPInchesToPixels(inches, dc, FALSE); }

void COPPBarCodePDF417::SetColumns(int count)
{
    m_dataColumns = count;
    m_symbolCodewords.clear();
}

void COPPBarCodePDF417::WriteValue(int value)
{
    // Two values share a codeword, the first counting 30 times: 1 then 28 gives 58. A lone first
    // value waits here for its partner, even from one SetText call to the next.
    if (m_hasPending) {
        m_textCodewords.push_back(30 * m_pendingValue + value);
        m_hasPending = false;
    } else {
        m_pendingValue = value;
        m_hasPending = true;
    }
}

void COPPBarCodePDF417::SetText(const CString& text)
{
    m_symbolCodewords.clear();
    if (text.IsEmpty())
        return;
    // A half codeword left by the previous call was completed with the pad
    // value so that the codewords stand alone; it goes on here instead, for
    // the pad (a punctuation shift) would otherwise swallow the next value.
    if (m_hasPending && !m_textCodewords.empty())
        m_textCodewords.pop_back();
    // "Ab1" on a fresh object: A is 0; b needs the latch 27 and is 1; 1 needs the latch 28 and is
    // 1. The values 0 27, 1 28, 1 and the pad 29 become the codewords 27, 58 and 59.
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        int value = ValueIn(m_subMode, c);
        if (value < 0) {
            int target = -1;
            for (int table = Alpha; table <= Punctuation; ++table) {
                value = ValueIn(table, c);
                if (value >= 0) {
                    target = table;
                    break;
                }
            }
            if (target < 0)
                continue;  // no text compaction value: dropped
            // Punctuation is only ever shifted to for one character, so the sub-mode in force goes
            // back to the earlier one after the value is written.
            if (target == Punctuation) {
                WriteValue(29);
                m_shiftReturn = m_subMode;
                m_shifted = true;
                m_subMode = Punctuation;
            } else if (m_subMode == Alpha) {
                WriteValue(target == Lower ? 27 : 28);
                m_subMode = static_cast<SubMode>(target);
            } else if (m_subMode == Lower) {
                // The same number means different things by sub-mode: 27 sent from lower case
                // shifts to one capital, while from alpha or mixed it latches to lower case.
                if (target == Alpha) {
                    WriteValue(27);
                    m_shiftReturn = Lower;
                    m_shifted = true;
                    m_subMode = Alpha;
                } else {
                    WriteValue(28);
                    m_subMode = Mixed;
                }
            } else {  // mixed
                WriteValue(target == Lower ? 27 : 28);
                m_subMode = static_cast<SubMode>(target);
            }
        }
        WriteValue(value);
        if (m_shifted) {
            m_subMode = m_shiftReturn;
            m_shifted = false;
        }
    }
    // The pending flag stays set, which marks this codeword as provisional: a lone 1 is stored as
    // 59, and a 2 at the start of the next call replaces it with 32.
    if (m_hasPending)
        m_textCodewords.push_back(30 * m_pendingValue + 29);
}

int COPPBarCodePDF417::GetRows() const
{
    if (!IsBuilt())
        return 0;
    return static_cast<int>(m_symbolCodewords.size()) / m_symbolColumns;
}

std::vector<int> COPPBarCodePDF417::ErrorCorrection(const std::vector<int>& codewords, int level)
{
    if (level < 0 || level > 8)
        return {};
    // Reed-Solomon division modulo 929, with ec as the shift register that ends up holding the
    // remainder, highest power last. Level 1 gives 4 check codewords, level 8 gives 512.
    const int count = 1 << (level + 1);
    const uint16_t* coefficients = kPdf417Coefficients[level];
    std::vector<int> ec(count, 0);
    for (int d : codewords) {
        const int t1 = (d + ec[count - 1]) % 929;
        for (int j = count - 1; j > 0; --j) {
            const int t2 = (t1 * coefficients[j]) % 929;
            // Adding 929 before the subtraction keeps the result from going negative.
            ec[j] = (ec[j - 1] + 929 - t2) % 929;
        }
        ec[0] = (929 - (t1 * coefficients[0]) % 929) % 929;
    }
    std::vector<int> out;
    out.reserve(count);
    // The check codewords are the negated remainder, highest power first. Zero stays zero, since
    // 929 is not a codeword.
    for (int j = count - 1; j >= 0; --j)
        out.push_back(ec[j] == 0 ? 0 : 929 - ec[j]);
    return out;
}

unsigned int COPPBarCodePDF417::Pattern(int cluster, int codeword)
{
    // The valid clusters 0, 3 and 6 select tables 0 to 2. Anything else yields 0, which Draw would
    // leave as a blank of full pattern width.
    const int table = cluster / 3;
    if (table < 0 || table > 2 || cluster % 3 != 0 || codeword < 0 || codeword >= 929)
        return 0;
    return kPdf417Patterns[table][codeword];
}

void COPPBarCodePDF417::Build()
{
    m_symbolCodewords.clear();
    const int c = m_dataColumns;
    if (c <= 0)
        return;
    const int n = static_cast<int>(m_textCodewords.size());
    int level = 5;
    if (n <= 20)
        level = 1;
    else if (n <= 40)
        level = 2;
    else if (n <= 160)
        level = 3;
    else if (n <= 320)
        level = 4;
    const int e = 1 << (level + 1);
    // Rounds up to whole rows, at least 3. Three text codewords in 3 columns take level 1 with 4
    // check codewords: 1 + 3 + 4 = 8 needs 3 rows, and the ninth place is a pad.
    long long rows = (1LL + n + e + c - 1) / c;
    if (rows < 3)
        rows = 3;
    const long long pads = c * rows - e - 1 - n;

    std::vector<int> data;
    data.reserve(static_cast<size_t>(c * rows));
    // The length codeword counts itself, the text and the pads but not the check codewords, here 1
    // + 3 + 1 = 5. It must be in place before ErrorCorrection runs, because it is protected too.
    data.push_back(static_cast<int>(1 + n + pads));
    data.insert(data.end(), m_textCodewords.begin(), m_textCodewords.end());
    data.insert(data.end(), static_cast<size_t>(pads), 900);
    const std::vector<int> ec = ErrorCorrection(data, level);
    data.insert(data.end(), ec.begin(), ec.end());

    m_symbolCodewords = std::move(data);
    m_symbolColumns = c;
    m_dataLength = static_cast<int>(1 + n + pads);
    m_errorLevel = level;
    m_errorCount = e;
    m_padCount = static_cast<int>(pads);
}

int COPPBarCodePDF417::GetModuleWidth(int availableWidth)
{
    if (!IsBuilt() && m_dataColumns > 0)
        Build();
    const int c = IsBuilt() ? m_symbolColumns : m_dataColumns;
    // Start, two row indicators and stop take 69 modules and the side margins 4. With 3 columns
    // that is 124, so 500 pixels give 4 per module. A width too small still gives 1, and the
    // symbol then exceeds it.
    const int divisor = 17 * (c > 0 ? c : 0) + 73;
    const int m = availableWidth / divisor;
    return m < 1 ? 1 : m;
}

CSize COPPBarCodePDF417::GetSize(int availableWidth)
{
    const int m = GetModuleWidth(availableWidth);
    if (!IsBuilt())
        return CSize(0, 0);
    return CSize(m * (17 * m_symbolColumns + 74), GetRows() * m_rowHeight + 4 * m);
}

BOOL COPPBarCodePDF417::Draw(CDC* dc, int x, int y, int availableWidth)
{
    if (dc == nullptr || availableWidth == 0)
        return FALSE;
    if (!IsBuilt() && m_dataColumns > 0)
        Build();
    // All the limits are checked before the first drawing call, so a refused symbol leaves the
    // context untouched.
    const unsigned long count = static_cast<unsigned long>(m_symbolCodewords.size());
    if (count >= 930) {
        OSPSetLastErrorFormatted(
            "More than the maximum number of code words (929) existed in the bar code.  The bar code contained %lu "
            "code words",
            count);
        return FALSE;
    }
    const int r = GetRows();
    if (!IsBuilt() || r < 3) {
        OSPLastError = OSPTranslate("The bar code contained fewer than 3 rows of data.");
        return FALSE;
    }
    // The row indicators of taller or wider symbols reach codeword values
    // that have no bar pattern, and readers refuse them.
    if (r > kMaxRows) {
        OSPSetLastErrorFormatted("The bar code contained more than 90 rows of data (%lu rows).",
                                 static_cast<unsigned long>(r));
        return FALSE;
    }
    const int c = m_symbolColumns;
    if (c > kMaxColumns) {
        OSPSetLastErrorFormatted("The bar code contained more than 30 columns of data (%lu columns).",
                                 static_cast<unsigned long>(c));
        return FALSE;
    }

    const int m = GetModuleWidth(availableWidth);
    const CSize size = GetSize(availableWidth);
    dc->FillSolidRect(x, y, size.cx, size.cy, m_backgroundColor);
    CPen pen(PS_SOLID, 1, m_barColor);
    CPen* old = dc->SelectObject(&pen);

    for (int k = 0; k < r; ++k) {
        // Rows cycle through clusters 0, 3 and 6, and the indicators on both sides spread row
        // count, column count and error level over each group of three. For 3 rows, 3 columns and
        // level 1 the left values are 0, 5, 2 and the right ones 2, 0, 5.
        const int cluster = 3 * (k % 3);
        const int q = 30 * (k / 3);
        int left = 0;
        int right = 0;
        if (cluster == 0) {
            left = q + (r - 1) / 3;
            right = q + c - 1;
        } else if (cluster == 3) {
            left = q + 3 * m_errorLevel + (r - 1) % 3;
            right = q + (r - 1) / 3;
        } else {
            left = q + c - 1;
            right = q + 3 * m_errorLevel + (r - 1) % 3;
        }
        int px = x + 2 * m;
        const int top = y + k * m_rowHeight + 2 * m;
        auto drawPattern = [&](unsigned int pattern, int modules) {
            // The highest bit is the leftmost module. px moves on for light modules too, which
            // keeps the columns aligned.
            for (int i = modules - 1; i >= 0; --i) {
                if (pattern & (1u << i)) {
                    for (int p = 0; p < m; ++p) {
                        dc->MoveTo(px + p, top);
                        dc->LineTo(px + p, top + m_rowHeight);
                    }
                }
                px += m;
            }
        };
        drawPattern(kStartPattern, 17);
        drawPattern(Pattern(cluster, left), 17);
        for (int j = 0; j < c; ++j)
            drawPattern(Pattern(cluster, m_symbolCodewords[static_cast<size_t>(k * c + j)]), 17);
        drawPattern(Pattern(cluster, right), 17);
        drawPattern(kStopPattern, 18);
    }
    dc->SelectObject(old);
    return TRUE;
}
