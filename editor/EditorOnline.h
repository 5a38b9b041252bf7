#pragma once

#include <QString>

// What the editor's shell takes from the online services: the product web API and identifier, the trusted extra CA
// of the update check, the product site, the statistics start and the analytics set-up and release. Without the
// online services in the build every address is empty (nothing is contacted) and the calls do nothing.
QString editorWebApiBase(); // ends in "/api/"
QString editorProductId();
QString editorCaFile();
QString editorSiteUrl();
void startEditorStatistics();
void startEditorAnalytics(const QString &configPath);
void releaseEditorAnalytics();
