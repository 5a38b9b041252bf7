/*
 * Saves and loads a template by handing a path to one owned root file object; open() reports its
 * end by signal, not by its result.
 */
#include "project/QTLVideoTemplateFile.h"

QTLVideoTemplateFile::QTLVideoTemplateFile(QObject *parent) : QObject(parent), m_root(new QMacroFileObject) {}

QTLVideoTemplateFile::~QTLVideoTemplateFile() { delete m_root; }

bool QTLVideoTemplateFile::save(const QString &path)
{
    if (path.isEmpty())
        return false;
    return m_root->saveToFile(path);
}

bool QTLVideoTemplateFile::open()
{
    m_root->resetProgress();
    m_root->loadFromFile(m_filePath);
    emit emitAnalysisFinish();
    return true;
}
