/*
 * Sends each incoming text on with the number fixed at construction.
 */
#include "KpSignalHelper.h"

KpSignalHelper::KpSignalHelper(int id)
    : QObject(nullptr), m_id(id)
{
}

void KpSignalHelper::map(QString string)
{
    emit mapped(m_id, string);
}
