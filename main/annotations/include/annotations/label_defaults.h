// The label defaults file: fourteen blocks in a fixed order, each the
// kind's defaults common record and its default type record, read at
// start-up and written at shutdown. Each kind installs a holder for its
// block; the file functions need all fourteen, since a file written with
// fewer would hand later kinds another kind's bytes.
#pragma once

#include "platform/afx.h"

enum LabelDefaultsBlock : int {
    kDefaultsMeasurement = 0,
    kDefaultsPencil,
    kDefaultsArrow,
    kDefaultsCallout,
    kDefaultsEllipse,
    kDefaultsGraphic,
    kDefaultsLine,
    kDefaultsRectangle,
    kDefaultsText,
    kDefaultsAngle,
    kDefaultsImplant,
    kDefaultsBisectingLine,
    kDefaultsFourPointBisection,
    kDefaultsRelativeAngle,
    kDefaultsBlockCount,
};

// The bytes of each block, in file order; a complete file has 9800.
extern const int kLabelDefaultsBlockBytes[kDefaultsBlockCount];

struct LabelDefaultsHolder {
    BOOL (*load)(int fd);
    BOOL (*save)(int fd);
    // Run before the file is read (the measurement's pen size becomes 2).
    void (*prepare)();
};

void SetLabelDefaultsHolder(LabelDefaultsBlock block, const LabelDefaultsHolder& holder);
void ClearLabelDefaultsHolders();
int CountLabelDefaultsHolders();

// The file beside the station's configuration file ("%sLabels").
CString LabelDefaultsPath(const char* configurationFilePath);
// FALSE without all fourteen holders (the file is then not touched) or
// when the file cannot be opened; TRUE otherwise, whatever was read (a
// short file gives its complete blocks and the common fields of the block
// cut short).
BOOL LoadLabelDefaults(const char* path);
// The fourteen blocks are put together in memory and replace the file
// whole; FALSE (the file as it was) when any of it cannot be written.
BOOL SaveLabelDefaults(const char* path);
