#pragma once

#include <string>

// Hands an http, https or "mailto:" address to the desktop's default handler, never to a shell;
// any other text is not opened. The bytes are kept as they are: those that cannot stand raw in
// a URL are percent-encoded, so a page address in any code page reaches the browser unchanged.
// Whether it opened is not reported.
void OpenURL(const std::string& strURL);
