#pragma once
// The decimal-comma locale the build makes for these tests (a machine may have none
// installed), or nullptr when it cannot be loaded; the caller frees it.

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace controlstest
{

inline locale_t newCommaLocale()
{
    // glibc reads the search path at every load, so the tests need no environment of their own.
    setenv("LOCPATH", TARVELLO_CONTROLS_TEST_LOCALES, 1);
    return newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
}

} // namespace controlstest
