#pragma once
// Three registry routines that answer Boolean and swallow every error. Each
// takes the registry object to work with, or nullptr, in which case it makes a
// temporary one with CreateRegistry() and frees it before it returns (no
// registry at all answers false).

#include "ZelkRegistry.h"

// Opens Key under RootKey (creating it and every missing key above it when
// CanCreate), writes Value as the string value Name (empty: the default value)
// and closes the key. True only when the value was written.
bool WriteRegString(IZelkRegistry* Reg, TZelkRootKey RootKey, const QString& Key, const QString& Name,
                    const QString& Value, bool CanCreate);
// Deletes Key with all of its subkeys; whether the key itself was deleted.
bool DeleteRegKey(IZelkRegistry* Reg, TZelkRootKey RootKey, const QString& Key);
// Whether Key exists and can be opened for reading.
bool RegKeyExists(IZelkRegistry* Reg, TZelkRootKey RootKey, const QString& Key);
