#pragma once
#include <QDialog>
#include <QJsonObject>
#include <QString>

class QLabel;
class QPushButton;

namespace zarn {

class ClienteApi;

// A caixa "Sobre": produto, versões, quem fez, direitos e licença, com o que
// o servidor mandar por cima dos padrões da compilação; e a consulta de
// versão nova deste programa, que entrega a instalação ao atualizador.
class DialogoSobre : public QDialog {
    Q_OBJECT
public:
    DialogoSobre(ClienteApi* api, QWidget* parent = nullptr);

    static QString textoSistema(const QString& produto, const QString& versao);
    // Preenche os rótulos com os dados; o que faltar fica no padrão.
    void aplicarDados(const QJsonObject& dados);

public slots:
    void verificarAtualizacoes();

private:
    ClienteApi* m_api;
    QLabel* m_sistema;
    QLabel* m_versaoPrograma;
    QLabel* m_desenvolvedor;
    QLabel* m_email;
    QLabel* m_empresa;
    QLabel* m_direitos;
    QLabel* m_licenca;
    QPushButton* m_verificar;
    QLabel* m_situacao;
    QString m_produto = QStringLiteral("Tavrin");
};

}
