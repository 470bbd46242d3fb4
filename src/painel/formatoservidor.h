#pragma once
#include <QJsonValue>
#include <QString>

namespace zarn {

// Os textos de números da tela do servidor. Tamanhos em base 1024, taxas em
// base 1000; números no locale padrão; "—" marca valor que não veio.

// "1 dia, 2 h", "1 h, 2 min", "45 s"; zero ou negativo dá "—".
QString humanoDuracao(qint64 segundos);
// "42,0%"; null ou ausente dá "—"; o que não é número conta como 0.
QString humanoPercentual(const QJsonValue& valor);
// "1,5 KB", "512 B"; zero ou negativo dá "0 B"; de PB para cima fica em PB.
QString humanoTamanho(double bytes);
// "1,5 kbps", "0 bps"; null ou ausente dá "—"; de Gbps para cima fica em Gbps.
QString humanoTaxa(const QJsonValue& bps);

}
