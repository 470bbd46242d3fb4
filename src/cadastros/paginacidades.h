#pragma once
#include <QJsonArray>
#include <QList>

#include <functional>

#include "cadastros/campoform.h"
#include "cadastros/paginacadastro.h"
#include "cadastros/telacadastros.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zarn {

// A aba "Cidades": a lista das cidades com o estado de cada uma, criar,
// editar e excluir. A carga também enche as listas de escolha de estados e
// de cidades da tela (o formulário de cidade e o de rede usam). Os direitos
// vêm do "pode" da própria resposta, não da sessão. A linha i da tabela é o
// elemento i de listaCidades: a tabela nunca ordena, o filtro só esconde.
class PaginaCidades : public PaginaCadastro {
    Q_OBJECT
public:
    static constexpr int LIMITE_DESCRICAO = 60; // caracteres mostrados na coluna
    static constexpr int PAPEL_CODIGO = Qt::UserRole + 1;
    static constexpr int AMOSTRA_DA_LARGURA = 100; // linhas medidas além das visíveis

    explicit PaginaCidades(TelaCadastros* tela);

    void atualizar() override;
    // Pede a lista e refaz a página; pronto roda depois de uma carga boa (nunca na falha).
    void carregarCidades(std::function<void()> pronto = {});
    void novaCidade();
    void editarCidade();
    void excluirCidade();
    // Refaz a página com uma resposta de "/cidades.php" (a carga chama isto).
    void preencher(const QJsonObject& resposta);

    QTableWidget* tabelaCidades = nullptr;
    QPushButton* botaoNovaCidade = nullptr;
    QPushButton* botaoEditarCidade = nullptr;
    QPushButton* botaoExcluirCidade = nullptr;
    QPushButton* botaoEstados = nullptr;
    QLabel* alertaCidades = nullptr;
    QLineEdit* filtroCidades = nullptr;
    QLabel* contagemCidades = nullptr;
    QWidget* barraFiltroCidades = nullptr;

    bool podeEditarCidades = false;
    QJsonArray listaCidades;

private:
    void filtrar();
    // A linha atual, ou -1 (com o aviso) quando não há cidade escolhida.
    int linhaEscolhida();
};

// Os campos do formulário de cidade: estado (escolha), nome e descrição.
QList<CampoForm> camposCidade(const TelaCadastros::Opcoes& estados);

}
