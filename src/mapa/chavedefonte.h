#pragma once
#include <QFont>
#include <QString>

namespace zarn {

// A chave (QFont::key) da última fonte pedida, guardada: montar a chave
// escreve a descrição inteira da fonte, e o mapa a pede a cada quadro e a
// cada rótulo com quase sempre a mesma fonte; comparar duas fontes é barato.
class ChaveDeFonte {
public:
    const QString& de(const QFont& fonte);

private:
    QFont m_fonte;
    QString m_chave;
};

}
