#pragma once

#include "project/QMacroFileObject.h"

#include <QObject>
#include <QString>

class QStringList;

// The interface of a template file manager.
class QBaseTemplateMgr
{
public:
    virtual ~QBaseTemplateMgr() = default;
    virtual void setFilePath(const QString &path) = 0;
    virtual QString filePath() const = 0;
    virtual bool save(const QString &path) = 0;
    virtual bool open() = 0;
    virtual bool check() = 0;
    virtual bool apply(const QStringList &items) = 0;
};

// The template's rule element "VideoTemplate"; everything else is the plain file object.
class QTemplateRuleFile : public QMacroFileObject
{
public:
    QTemplateRuleFile() { setElementName(QStringLiteral("VideoTemplate")); }
};

// A video template file: a document "root" written and read through the same file-object tree as a project. The
// owner adds the rule file to root().
class QTLVideoTemplateFile : public QObject, public QBaseTemplateMgr
{
    Q_OBJECT
public:
    explicit QTLVideoTemplateFile(QObject *parent = nullptr);
    ~QTLVideoTemplateFile() override;

    void setFilePath(const QString &path) override { m_filePath = path; }
    QString filePath() const override { return m_filePath; }
    // Writes the template to path (the stored path is not used); false for an empty path or a failed write.
    bool save(const QString &path) override;
    // Reads the stored path; always ends with emitAnalysisFinish().
    bool open() override;
    bool check() override { return true; }
    bool apply(const QStringList &) override { return true; }

    QMacroFileObject *root() const { return m_root; }

signals:
    void emitAnalysisProgress(int percent);
    void emitAnalysisFinish();

private:
    QString m_filePath;
    QMacroFileObject *m_root = nullptr;
};
