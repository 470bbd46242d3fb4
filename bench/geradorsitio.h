#pragma once
#include <QByteArray>

namespace zarn::bench {

// Sítio sintético para os benchmarks: uma rede (código 1) com N nós e M
// enlaces, em grade densa que cabe inteira numa tela de 1920 x 1080 na
// escala mínima (0,2). Tudo determinístico pela semente.
struct ParametrosSitio {
    int nos = 5000;
    int enlaces = 8000;
    unsigned semente = 20240601;
};

// Resposta do mapa (o corpo JSON, como o servidor manda).
QByteArray gerarRespostaMapa(const ParametrosSitio& p);
// Resposta de estado ao vivo para o mesmo sítio.
QByteArray gerarRespostaEstado(const ParametrosSitio& p);

// Geometria da grade, para escolher vistas nos benchmarks.
constexpr int COLUNAS_SITIO = 62;
constexpr double PASSO_X = 152;
constexpr double PASSO_Y = 66;
constexpr double ORIGEM_SITIO = 40;

}
