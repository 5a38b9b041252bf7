#pragma once

#include "editor/common/QGMStandardDialog.h"

#include <QPixmap>

class QLabel;

// The about box: product icon, title, version, a "Visit:" line with the web link and a legal-notice line.
class QGMAboutDlg : public QGMStandardDialog
{
    Q_OBJECT
public:
    explicit QGMAboutDlg(QWidget *parent = nullptr);
    ~QGMAboutDlg() override;

    void setLink(const QString &url);
    QString link() const { return m_link; }
    void setCompanyName(const QString &name);

    QLabel *linkLabel() const { return m_linkLabel; }
    QLabel *noticeLabel() const { return m_noticeLabel; }
    QLabel *versionLabel() const { return m_versionLabel; }

    // The product's own web site, from the online settings.
    static QString productSiteUrl();

public slots:
    // Opens the link set last; the activated text itself is not used.
    void OnClickHome(const QString &activated);

protected:
    virtual void initDialogStyle();
    virtual void initContent();
    void layoutContent() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateNotice();

    QLabel *m_productTitleLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_noticeLabel = nullptr;
    QLabel *m_linkLabel = nullptr;
    QLabel *m_visitLabel = nullptr;
    QLabel *m_extraLabel = nullptr;
    QPixmap m_icon;
    QString m_link;
    QString m_companyName;
};
