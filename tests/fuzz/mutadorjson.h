#pragma once
#include <QByteArray>
#include <QJsonValue>
#include <QRandomGenerator>
#include <functional>

namespace zarn::teste {

// Mutador ciente de JSON para o fuzzing das telas: parte de um corpo de
// resposta válido e devolve outro que ainda é (quase sempre) JSON, mas com
// um estrago de servidor ruim num ponto sorteado da árvore: valor de outro
// tipo, chave tirada ou repetida, número enorme, negativo, fracionário ou em
// texto, lista no lugar de objeto e o contrário, lista de 10.000 itens,
// aninhamento fundo, texto longo ou não latino.
//
// A mesma semente dá sempre a mesma mutação. Um corpo que não é JSON volta
// vazio: quem chama usa então a mutação de bytes do próprio libFuzzer.
class MutadorJson {
public:
    enum Tipo {
        OutroTipo,
        TirarChave,
        RepetirChave,
        NumeroEstranho,
        ListaVirouObjeto,
        ObjetoVirouLista,
        ListaEnorme,
        AninhamentoFundo,
        TextoEstranho,
        QUANTIDADE_TIPOS
    };

    static constexpr int ITENS_LISTA_ENORME = 10000;

    explicit MutadorJson(quint32 semente) : m_sorteio(semente) {}

    // Um corpo mutado; vazio quando o corpo não é JSON ou nada coube em maximo bytes.
    QByteArray mutar(const QByteArray& corpo, qsizetype maximo);
    // A mutação de um tipo dado (para os testes do próprio mutador).
    QByteArray mutar(const QByteArray& corpo, Tipo tipo, qsizetype maximo);

private:
    // Caminho até um nó: índices de lista ou chaves de objeto, da raiz para baixo.
    using Passo = QJsonValue;
    using Caminho = QList<Passo>;

    QList<Caminho> nos(const QJsonValue& raiz) const;
    bool algum(const QJsonValue& raiz, const std::function<bool(const QJsonValue&)>& serve) const;
    Caminho sortearNo(const QJsonValue& raiz, const std::function<bool(const QJsonValue&)>& serve);
    static QJsonValue pegar(const QJsonValue& raiz, const Caminho& caminho);
    static QJsonValue trocar(const QJsonValue& raiz, const Caminho& caminho, int passo, const QJsonValue& novo);

    QJsonValue valorDeOutroTipo(const QJsonValue& v);
    QJsonValue numeroEstranho(const QJsonValue& v);
    QString textoEstranho();

    QRandomGenerator m_sorteio;
};

} // namespace zarn::teste
