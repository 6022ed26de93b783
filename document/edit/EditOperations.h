#pragma once
// Every undoable change of a document goes through one of these static edit operations, each
// one transaction of the document's UndoRedo.

#include "document/edit/DocumentEdits.h"
#include "document/edit/MeasureEdits.h"
#include "document/edit/OffsetEdits.h"
#include "document/edit/UndoRedo.h"
