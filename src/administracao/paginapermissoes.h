#pragma once
#include "administracao/paginaadministracao.h"

class QJsonObject;
class QLabel;

namespace zarn {

class AvisoDeCarga;

// Página "Matriz de permissões": mostra, só para leitura, o que cada perfil do
// servidor pode fazer (um bloco por perfil: título, resumo e a tabela de
// recursos por ações), de onde o servidor tirou a matriz e os recursos sem
// linha na tabela dele. A matriz muda no servidor, nunca aqui.
class PaginaPermissoes : public PaginaAdministracao {
    Q_OBJECT
public:
    explicit PaginaPermissoes(ClienteApi* api, QWidget* parent = nullptr);

    // GET "/permissoes.php"; a resposta redesenha todos os blocos.
    void carregarMatriz();
    void desenhar(const QJsonObject& resposta);

private:
    QWidget* m_conteudoMatriz;
    AvisoDeCarga* m_carga = nullptr;
    QLabel* m_rotuloOrigemMatriz;
};

}
