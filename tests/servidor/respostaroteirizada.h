#pragma once
#include <QByteArray>
#include <QJsonObject>

namespace zarn::teste {

// O que o servidor de testes faz quando chega uma requisição numa rota
// roteirizada: responder, atrasar, fechar, nunca responder ou estragar a resposta.
struct RespostaRoteirizada {
    enum Modo {
        Responder,         // resposta HTTP normal
        FecharSemResposta, // fecha a conexão sem mandar nada
        NuncaResponder,    // aceita e fica calado até o cliente desistir
        LixoBruto,         // bytes que não são HTTP, depois fecha
        CortarNoMeio,      // cabeçalhos e metade do corpo, depois fecha
    };

    int status = 200;
    QByteArray corpo;
    QByteArray tipo = "application/json";
    int atrasoMs = 0;
    Modo modo = Responder;
    bool exigeToken = true;

    RespostaRoteirizada() = default;
    RespostaRoteirizada(int status, const QByteArray& corpo,
                        const QByteArray& tipo = "application/json");

    static RespostaRoteirizada json(const QJsonObject& objeto, int status = 200);
    static RespostaRoteirizada bruto(const QByteArray& corpo, int status = 200,
                                     const QByteArray& tipo = "application/json");
    static RespostaRoteirizada fechar();
    static RespostaRoteirizada nunca();
    static RespostaRoteirizada lixo(const QByteArray& bytes = {});
    static RespostaRoteirizada cortada(const QJsonObject& objeto, int status = 200);

    // Ajustes encadeáveis: RespostaRoteirizada::json(o).comAtraso(300).semToken()
    RespostaRoteirizada comAtraso(int ms) const;
    RespostaRoteirizada semToken() const;
};

} // namespace zarn::teste
