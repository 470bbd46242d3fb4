#include "nucleo/clienteapi.h"

#include <QJsonDocument>

namespace zarn {

ClienteApi::ClienteApi(QObject* parent) : QObject(parent) {}

ClienteApi::~ClienteApi() = default;

QJsonObject ClienteApi::lerCorpo(const QByteArray& corpo)
{
    if (corpo.isEmpty())
        return {};
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

void ClienteApi::definirServidor(const QString& url)
{
    QString s = url.trimmed();
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    m_servidor = s;
}

}
