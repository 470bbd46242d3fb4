#pragma once
#include "administracao/paginaadministracao.h"

class QComboBox;
class QJsonObject;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zarn {

// Página "Minha senha", a única de todo perfil: troca a senha de quem entrou
// (conferida antes de sair qualquer coisa) e mostra e edita a conta dessa
// pessoa na nimbra quando o servidor deixa. A senha guardada da conta só se
// revela a um administrador.
//
// Enquanto a pessoa edita a conta de IA (contaIaEditada), as recargas
// atualizam título, linha de acesso, visibilidade e "Mostrar", mas não tocam
// no que ela digitou; um salvar com sucesso limpa a marca.
class PaginaMinhaSenha : public PaginaAdministracao {
    Q_OBJECT
public:
    explicit PaginaMinhaSenha(ClienteApi* api, QWidget* parent = nullptr);

    // A nota do topo, tirada da sessão.
    void atualizarNotaMinhaSenha();
    // GET "/minha_conta_ia.php".
    void carregarMinhaContaIa();
    void aplicarMinhaContaIa(const QJsonObject& conta);

public slots:
    void trocarPropriaSenha();
    void salvarMinhaContaIa();

private:
    void mostrarRetornoSenha(const QString& texto, bool erro);
    void mostrarRetornoContaIa(const QString& texto, bool erro);
    void mostrarRetorno(QLabel* rotulo, const QString& texto, bool erro);
    void alternarSenhaContaIa();
    void mascararSenhaContaIa();

    QLineEdit* m_campoSenhaAtual;
    QLineEdit* m_campoSenhaNova;
    QLineEdit* m_campoSenhaRepetida;
    QPushButton* m_botaoAlterarSenha;
    QLabel* m_retornoMinhaSenha;
    QLabel* m_notaMinhaSenha;
    QLabel* m_tituloContaIa;
    QLabel* m_acessoContaIa;
    QWidget* m_caixaContaIa;
    QLineEdit* m_campoUsuarioContaIa;
    QLineEdit* m_campoSenhaContaIa;
    QPushButton* m_botaoVerSenhaContaIa;
    bool m_senhaContaIaRevelada = false;
    QString m_textoAntesDeRevelarContaIa;
    QString m_valorReveladoContaIa;
    QComboBox* m_comboModeloContaIa;
    QLabel* m_avisoContaIa;
    QLabel* m_retornoContaIa;
    QPushButton* m_botaoSalvarContaIa;
    bool m_contaIaEditada = false;
};

}
