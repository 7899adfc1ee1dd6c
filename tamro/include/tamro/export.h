// TAMRO_API marks what the library exports. A Windows DLL needs it on every
// public function and variable: dllexport while tamro.dll itself is built
// (TAMRO_BUILDING_DLL), dllimport in a program that links tamro.dll
// (TAMRO_DLL, which tamro::tamro and the pkg-config file pass on), so that
// such a program reaches the DLL's own KeyMap and ZeroMap. A static library,
// and every build elsewhere, needs nothing.
#pragma once

#if defined(_WIN32) && defined(TAMRO_BUILDING_DLL)
#define TAMRO_API __declspec(dllexport)
#elif defined(_WIN32) && defined(TAMRO_DLL)
#define TAMRO_API __declspec(dllimport)
#else
#define TAMRO_API
#endif
