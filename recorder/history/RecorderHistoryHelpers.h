#pragma once

// What the main window's helpers hand to the history and the output formats: a snapshot becomes a history
// item, and a format choice becomes an output-format record. GUI thread.

#include "recorder/app/common/HistoryRecord.h"

#include <QString>

struct OutputFormatInfo;

// Adds the picture at path to the history file as a new snapshot item and returns its record. Its 120 x 120
// thumbnail goes into recorderTempDir, named by the MD5 digest of the path and the snapshot format of the
// settings; an existing thumbnail of that name is kept.
HistoryRecord addSnapshotToHistory(const QString &path);
// Fills info from the catalogue entry (category, id) in the quality mode (0 small size, 1 high quality,
// 2 customized) by the output-format rules; nothing for a null info.
void resolveOutputFormat(const QString &category, const QString &formatId, int mode, OutputFormatInfo *info);
