#pragma once
#include <QMetaType>
#include <QString>

namespace zarn {

// Preferências gráficas e de animação do mapa, as mesmas para todos os
// usuários do servidor. Limiar e banda cheia em bits por segundo.
struct PrefsMapa {
    QString fundo;
    bool grade = true;
    bool animacao = false;
    int intensidade = 50;
    int velocidade = 50;
    bool por_dados = false;
    qint64 limiar = 1000000;
    qint64 banda_cheia = 100000000;
};

}

Q_DECLARE_METATYPE(zarn::PrefsMapa)
