#pragma once

#include "online/OnlineSettings.h"

#include <QString>

// The statistics client: which product this is, for every online service, and the one-time install report.
// Both programs share the store, so one acknowledged report per user account covers both.

// Sets the identity from the settings (brand word, product id, the program's product name) and calls
// initStatistics; called once by each program's main-window base at start-up.
void startStatistics(OnlineProgram program = OnlineProgram::Editor);
// Sets the identity values; unless the install was reported or usage reports are off, starts the install-report
// thread (detached; it makes one request and ends).
void initStatistics(const QString &brandWord, const QString &productName, const QString &productId);
// Waits until a report thread started by initStatistics has ended; true when none runs any more.
bool waitForInstallReport(int milliseconds);

// The body of the install-report thread: builds the summary, gets the device id, reports, remembers success.
void installReportThread();
// One signed install report; true when the answer carries "status":true exactly so.
bool reportInstall(const QString &deviceId, const QString &summary);
// The URL of an install report, or empty when the request cannot be signed.
QString installReportUrl(const QString &deviceId, const QString &summary, const QString &timeStamp);
// "<product name>(<version>), <system>", at most 519 characters.
QString installSummary();
QString exeVersionText();
QString osNameText();
// The product web API base for a product id (with the current brand word).
QString endpointBase(const QString &productId);

// The automatic update check switch, kept in the statistics store for the update checker.
bool setAutomaticUpdateCheck(bool on);
bool isAutomaticUpdateCheck();
