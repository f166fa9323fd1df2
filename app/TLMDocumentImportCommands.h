// The import commands of every document window: each new window controller gets its own, over
// the window, and the File › Import items go to the front window's.
#pragma once

class ZARNController;

void TLMInstallDocumentImportCommands(ZARNController &controller);
