#pragma once
#include <QString>

namespace zarn {

struct Enlace;
struct Mapa;
struct No;
struct Sessao;

// Contrato: o que o usuário pode fazer com cada item do mapa, decidido só
// pelas permissões da sessão e pelo que o último mapa diz (itens próprios,
// protegidos, "excluir", "criar_objeto"). Não guarda nada, não fala com o
// servidor e não mostra nada; a sessão e o mapa passados têm de viver mais
// que ele (a janela cria um a cada pergunta).
class DireitosMapa {
public:
    DireitosMapa(const Sessao& sessao, const Mapa& mapa) : m_sessao(sessao), m_mapa(mapa) {}

    // Mexer no desenho do nó (posição, aparência, ligar a outro).
    bool podeDesenharNo(const No& no) const;
    // Redes nunca se excluem pelo mapa.
    bool podeExcluirNo(const No& no) const;
    // Vazio quando pode excluir; senão, a frase que explica a recusa.
    QString motivoExcluirNo(const No& no) const;
    // Um enlace de dispositivos é de quem pode desenhar uma das pontas.
    bool podeMexerEnlace(const Enlace& enlace) const;

private:
    const Sessao& m_sessao;
    const Mapa& m_mapa;
};

}
