#pragma once
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

namespace zarn {

// O papel de uma cor no tema: guardado no lugar da cor onde ela precisa
// seguir uma troca de tema (itens de tabela e de lista, veja TemaAtual).
enum class PapelCor {
    Fundo,
    Cartao,
    FundoAlternado,
    Texto,
    TextoSuave,
    Borda,
    Destaque,
    Sucesso,
    Erro,
    Neutro,
    // Âmbar de aviso: não é do tema, só da família (#eab308 nos escuros,
    // #ca8a04 no claro).
    Aviso,
};

// As cores de um tema. Cada tela guarda a sua cópia e refaz a própria folha
// de estilo a partir destes membros; a troca chega a todas por TemaAtual.
struct Tema {
    QString nome;
    bool escuro = false;
    QColor fundo;
    QColor cartao;
    QColor fundoAlternado;
    QColor texto;
    QColor textoSuave;
    QColor borda;
    QColor bordaRealce;
    QColor destaque;
    QColor textoDestaque;
    QColor botao;
    QColor perigo;
    QColor sucesso;
    QColor erro;
    QColor neutro;
    QColor enlaceCabo;
    QColor enlaceOnline;
    QColor enlaceOffline;
    QColor semEstado;
    QColor enlaceSemDado;
    QColor fundoMapa;
    QColor grade;

    static Tema claro();
    static Tema escuroPadrao();
    static Tema escuroOled();
    static Tema noturnoAzul();
    // Qualquer id desconhecido (ou com outra caixa) cai no claro.
    static Tema porNome(const QString& nome);
    // Pares (id, nome de exibição) na ordem do menu.
    static QList<QPair<QString, QString>> disponiveis();

    // Folha de estilo da aplicação; também garante o ajuste dos popups de combo.
    QString folhaDeEstilo() const;

    // A cor deste tema que faz o papel pedido.
    QColor cor(PapelCor papel) const;
};

// O texto desabilitado: o texto secundário do tema com opacidade 0,45,
// "rgba(r,g,b,0.45)" (o único valor com alfa nas folhas).
QString corDeTextoDesabilitado(const Tema& tema);

// Pede à plataforma a aparência clara ou escura conforme o tema e põe o
// destaque do tema como cor dos links na paleta da aplicação.
void alinharAparenciaDoSistema(const Tema& tema);

}
