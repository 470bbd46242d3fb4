#pragma once
#include <QString>
#include <functional>

class QObject;

namespace zarn {

// O token da sessão lembrada mora no cofre de senhas do sistema, nunca em
// texto claro nas configurações. Uma entrada por endereço de servidor, para
// que o token de um servidor nunca vá parar em outro. Tudo é assíncrono:
// as respostas chegam pelo laço de eventos, na ordem em que foram pedidas.
class CofreSessao {
public:
    static const QString SERVICO;

    // ok falso quando o cofre não respondeu; entrada ausente é ok com token vazio.
    using AoLer = std::function<void(bool ok, const QString& token)>;
    using AoTerminar = std::function<void(bool ok)>;

    static QString chave(const QString& endereco);

    // Os retornos são ignorados quando o contexto já foi destruído.
    static void ler(const QString& endereco, const QObject* contexto, AoLer aoLer);
    static void gravar(const QString& endereco, const QString& token,
                       const QObject* contexto = nullptr, AoTerminar aoTerminar = {});
    static void apagar(const QString& endereco, const QObject* contexto = nullptr,
                       AoTerminar aoTerminar = {});

    // Pedidos ao cofre ainda sem resposta.
    static int pendentes();
    // Roda os eventos até o cofre responder a todos os pedidos, no máximo
    // limiteMs; falso se algum ficou sem resposta. O programa chama ao sair:
    // um token apagado (sessão expirada, "Sair") logo antes do fim não pode
    // ficar no cofre porque o processo acabou antes da resposta. Funciona
    // também depois de o laço principal ter terminado.
    static bool esperarPendentes(int limiteMs);
};

}
