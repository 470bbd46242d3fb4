#pragma once
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>

#include "nucleo/tema.h"

class QUrl;

namespace zarn {

// A página HTML da conversa com o agente de IA, separada do painel: a
// assinatura que reconhece um histórico igual, o HTML de cada interação e a
// folha de estilo do tema. Tudo o que vem do servidor passa por escaparHtml;
// o resto são textos fixos daqui.
class PaginaConversaIA {
public:
    // O que decide o desenho além dos itens.
    struct Situacao {
        bool modoDetalhado = false;
        bool podeAprovar = false;
        QSet<int> decisoesEmEnvio;
    };

    // Um pedido de decisão lido de um link da página.
    struct Decisao {
        QString acao; // "recusar" ou "aplicar"
        int interacao = 0;
    };

    // "codigo:status:tamanho da saída" de cada item, juntos por "|".
    static QString assinatura(const QJsonArray& itens);
    // A página inteira; aguardando recebe código → crítica de cada proposta à espera.
    static QString html(const QJsonArray& itens, const Situacao& situacao, QHash<int, bool>& aguardando);
    static QString folha(const Tema& tema);
    // Só um link "decidir://acao/código" dá uma decisão; o resto dá falso.
    static bool lerLink(const QUrl& url, Decisao& decisao);

    static QString linkRecusar(int interacao);
    static QString linkAplicar(int interacao);
};

// "&", "<" e ">" escapados, nessa ordem; aspas ficam.
QString escaparHtml(const QString& texto);

}
