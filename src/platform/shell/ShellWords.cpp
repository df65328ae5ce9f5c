/*
 * Splits text into words with one character loop shared by both public splitters, which differ
 * only in two switches: SplitShellWords honours single quotes and backslashes outside quotes,
 * SplitDesktopExec neither. A word ends only at a blank outside quotes, so quoted and plain parts
 * run together into one word, and an empty pair of quotes still yields an empty word.
 */
#include "ShellWords.h"

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::vector<std::string> split(const std::string &s, bool singleQuotes, bool backslashOutside)
{
    std::vector<std::string> words;
    std::string cur;
    // inWord, not whether cur is empty, tells that a word is open; that is what keeps "" as an
    // empty argument.
    bool inWord = false;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (isBlank(c)) {
            if (inWord) words.push_back(std::move(cur)), cur.clear(), inWord = false;
            ++i;
        } else if (c == '\'' && singleQuotes) {
            inWord = true;
            ++i;
            while (i < s.size() && s[i] != '\'') cur += s[i++];
            if (i < s.size()) ++i; // closing quote
        } else if (c == '"') {
            inWord = true;
            ++i;
            while (i < s.size() && s[i] != '"') {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    const char n = s[i + 1];
                    if (n == '"' || n == '\\' || n == '$' || n == '`') {
                        cur += n;
                        i += 2;
                        continue;
                    }
                    // Only in shell mode does a backslashed line break vanish inside double
                    // quotes; in desktop mode both characters are kept as they are.
                    if (n == '\n' && singleQuotes) { // shell line continuation
                        i += 2;
                        continue;
                    }
                }
                cur += s[i++];
            }
            if (i < s.size()) ++i; // closing quote
        } else if (c == '\\' && backslashOutside && i + 1 < s.size()) {
            inWord = true;
            // A backslash before a line break drops both. A lone backslash at the very end fails
            // the length test and is kept literally by the last branch.
            if (s[i + 1] != '\n') cur += s[i + 1];
            i += 2;
        } else {
            inWord = true;
            cur += c;
            ++i;
        }
    }
    if (inWord) words.push_back(std::move(cur));
    return words;
}
} // namespace

// Example: a'b c'"d\"" e gives two words, ab cd" and e.
std::vector<std::string> SplitShellWords(const std::string &text) { return split(text, true, true); }

std::vector<std::string> SplitDesktopExec(const std::string &exec) { return split(exec, false, false); }
