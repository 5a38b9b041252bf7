#pragma once

#include <QString>

// What the editor's shell takes from the online services: the product web API and identifier, the trusted extra CA
// of the update check, the product site, the statistics start and the analytics set-up and release. An address the
// online settings leave out is empty, and nothing is contacted.
QString editorWebApiBase(); // ends in "/api/"
QString editorProductId();
QString editorCaFile();
QString editorSiteUrl();
void startEditorStatistics();
void startEditorAnalytics(const QString &configPath);
void releaseEditorAnalytics();
