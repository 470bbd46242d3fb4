#pragma once
#include <QDateTime>
#include <QString>

class QComboBox;

namespace zarn {

// Taxa em bits por segundo como texto ("1.5 Mbps"); ponto decimal em qualquer locale.
QString humanoBps(double bps);

// Combo vazio vira um item desabilitado que explica o porquê; com itens, nada muda.
void comboVazioExplica(QComboBox* combo, const QString& texto);

// Hora do servidor "yyyy-MM-dd HH:mm:ss", que é UTC, lida já em UTC; data
// inválida quando o texto não tem essa forma.
QDateTime lerHoraUtc(const QString& texto);

}
