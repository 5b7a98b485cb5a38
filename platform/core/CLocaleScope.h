#pragma once

#include <clocale>
#include <locale.h>

// While it lives, this thread's C library reads and writes numbers in the C locale ("0.25", never "0,25"), whatever
// the user's locale, which Qt makes the process's at start-up. For libraries that parse or print numbers with the C
// library (strtod, atof, printf) and so would read data with the user's decimal comma. Other threads are untouched.
class CLocaleScope {
public:
    CLocaleScope() : m_previous(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return c;
    }

    locale_t m_previous;
};
