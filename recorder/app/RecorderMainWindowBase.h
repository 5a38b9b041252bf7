#pragma once

// The recorder's main-window base: the editor's skinned base with the recorder's identity. No translation is
// loaded (the recorder shows its source texts), statistics run as the recorder, the log lives in the recorder's
// folder, and the update check is set up with automatic checks off and is never started.

#include "editor/QGMInitMainWindow.h"

namespace recorder {

class QGMInitMainWindow : public ::QGMInitMainWindow
{
    Q_OBJECT
public:
    explicit QGMInitMainWindow(QWidget *parent = nullptr);
    ~QGMInitMainWindow() override;

    // The recorder's version texts: "1.0.0" in the application details, "1.0.0.0" in the update request.
    static QString versionText();
    static QString fullVersionText();

    void initTitleButtons() override;
    void initStatistics() override;
    void initUpdateCheck() override;
    void initLogFile() override;
    // Stores the switch; never starts a check.
    void setAutoUpdate(bool on) override;
    void readLanguageSetting() override {}
    bool loadTranslator(const QString &) override { return true; }

protected:
    void initAppData() override {}
    void initExtraData() override {}
    QMargins contentMargins() const override { return QMargins(8, 8, 8, 8); }
    void styleMainMenu() override {}
};

} // namespace recorder
