#pragma once
#include <QLabel>
#include <QPointer>
#include <functional>

#include "nucleo/tema.h"

namespace zarn {

// O estado de carga de uma tabela, lista, gráfico, aba ou janela que espera a
// resposta do servidor, escrito por cima dela: "Carregando…" na cor neutra
// enquanto o primeiro pedido não volta, o texto de vazio (cor suave) ou o da
// falha (cor de erro) depois, e nada quando os dados chegaram. Um aviso só
// por alvo: quem espera nunca mostra o texto de vazio com o pedido pendente.
//
// Fica como filho do alvo (do viewport, se o alvo é uma área de rolagem),
// centrado na área dada (o alvo inteiro quando não há área), sem pegar o
// mouse, e acompanha o tamanho do alvo. O texto é sempre texto puro: a falha
// pode trazer a mensagem do servidor.
class AvisoDeCarga : public QLabel {
    Q_OBJECT
public:
    enum class Fase { Carregando, Pronto, Vazio, Falhou };
    Q_ENUM(Fase)

    AvisoDeCarga(QWidget* alvo, const Tema& tema);
    // Um aviso já dizendo "Carregando…", no tema em vigor: o de uma lista que
    // acaba de ser montada e ainda não teve resposta.
    static AvisoDeCarga* esperando(QWidget* alvo);

    void carregando();
    void pronto();
    void vazio(const QString& texto);
    void falhou(const QString& texto);
    // A falha só quando ainda esperava: dados que já estavam à vista ficam.
    void falhouSeEsperando(const QString& texto);
    // O retorno de erro de um pedido que enche o alvo: enquanto esperava, o
    // aviso diz "Não foi possível <oQue>: <mensagem>"; depois roda o erro de
    // quem pediu, se há. Seguro se o aviso já morreu.
    std::function<void(const QString&)> aoFalhar(const QString& oQue,
                                                 std::function<void(const QString&)> erro = {});

    Fase fase() const { return m_fase; }
    bool esperando() const { return m_fase == Fase::Carregando; }
    // O retângulo do alvo que o aviso ocupa, pedido a cada mudança de tamanho.
    void definirArea(std::function<QRect()> area);
    void definirTema(const Tema& tema);

    static QString textoCarregando();
    static QString textoDaFalha(const QString& oQue, const QString& mensagem);
    // O tema em todos os avisos sob raiz.
    static void aplicarTema(QWidget* raiz, const Tema& tema);

signals:
    void faseMudou(zarn::AvisoDeCarga::Fase fase);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void mudar(Fase fase, const QString& texto);
    void posicionar();
    void pintarCor();

    QPointer<QWidget> m_alvo;
    std::function<QRect()> m_area;
    Tema m_tema;
    Fase m_fase = Fase::Pronto;
};

}
