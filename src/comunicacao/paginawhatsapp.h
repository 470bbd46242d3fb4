#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include "nucleo/tema.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zarn {

class AvisoDeCarga;

class ClienteApi;

// A página "WhatsApp": a linha do canal, a seção dos canais (gateways) com o
// pareamento por QR, e os contatos com as capacidades de cada número. Cada
// resposta de "/whatsapp.php" troca as duas listas e tabelas inteiras (linha
// i mostra o elemento i) e aplica o "pode" dela; aplicarPermissoes volta tudo
// ao que a sessão permite. Canal e contato se editam no FormularioGenerico; o
// token do canal nunca vem na lista (em branco mantém o gravado).
class PaginaWhatsapp : public QWidget {
    Q_OBJECT
public:
    PaginaWhatsapp(ClienteApi* api, QWidget* parent = nullptr);

    void definirTema(const Tema& tema) { m_tema = tema; }
    void aplicarPermissoes(bool podeEditar, bool podeCriar, bool podeExcluir);
    void carregarWhatsapp();
    bool podeEditar() const { return m_podeEditar; }

    QLabel* rotuloCanal = nullptr;
    QWidget* secaoCanais = nullptr;
    QTableWidget* tabelaCanais = nullptr;
    QPushButton* botaoNovoCanal = nullptr;
    QPushButton* botaoEditarCanal = nullptr;
    QPushButton* botaoExcluirCanal = nullptr;
    QPushButton* botaoParear = nullptr;
    QTableWidget* tabelaContatos = nullptr;
    QPushButton* botaoNovoContato = nullptr;
    QPushButton* botaoEditarContato = nullptr;
    QPushButton* botaoExcluirContato = nullptr;

signals:
    void aviso(QString texto);

public slots:
    void novoContato();
    void editarContato();
    void excluirContato();
    void novoCanal();
    void editarCanal();
    void excluirCanal();
    void parearWhatsapp();

private:
    QWidget* montarSecaoCanais();
    void aoReceber(const QJsonObject& resposta);
    void preencherCanais();
    void preencherContatos();
    void formularioCanal(int codigo, const QJsonObject& registro);
    void formularioContato(int codigo, const QJsonObject& registro);
    // A linha atual quando mostra um elemento da lista; -1 com o aviso dado.
    int linhaEscolhida(const QTableWidget* tabela, const QJsonArray& lista, const QString& aviso);
    QWidget* paiDosDialogos();

    ClienteApi* m_api;
    Tema m_tema;
    QJsonArray m_canais;
    QJsonArray m_contatos;
    QList<AvisoDeCarga*> m_cargas;
    bool m_podeEditar = false;
};

}
