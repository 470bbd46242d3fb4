#pragma once
#include <QString>

namespace zarn {

// Textos do painel que dependem só de números, à parte para serem conferidos
// sem montar a tela.

// Idade da última amostra: "nunca" (negativa), "%1 s" até 89, "%1 min" até
// 5399, depois "%1 h" com uma casa e ponto decimal.
QString textoIdadeAmostra(int segundos);

// Contagem dos dispositivos do painel, para a linha de resumo.
struct ContagemPainel {
    int total = 0;
    int online = 0;
    int offline = 0;
    int semDado = 0;
    int mostrando = 0; // linhas na tabela depois do filtro
};

// "5 dispositivo(s)   ·   3 online   ·   1 OFFLINE   ·   1 sem dado   ·   mostrando 2";
// as partes zeradas saem, e "mostrando" só quando o filtro escondeu alguém.
QString linhaResumoPainel(const ContagemPainel& c);

}
